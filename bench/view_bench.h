// The view's drawing: one frame at 100 % and 200 %.
#pragma once

void registerViewBenchmarks();
