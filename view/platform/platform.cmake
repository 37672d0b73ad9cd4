# The window on X11 or Win32 and the view an edition opens: target lumpet_view.
