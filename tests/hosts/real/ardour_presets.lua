-- A headless Ardour session (Dummy backend) with one VST3 plug-in on a
-- track: finds each preset named among the plug-in's presets, loads it and
-- reads the plug-in's control values back.
--   ardour7-lua ardour_presets.lua DIR UID NAME...
-- prints for each NAME "listed LABEL|URI|user or factory", the preset
-- Ardour has under that label, then "loaded NAME|V0 V1 ... V6", the seven
-- control inputs after loading it.
local function say(text) io.stderr:write(text .. "\n") end

local dir, uid = arg[1], arg[2]
local names = { table.unpack(arg, 3) }
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no Dummy backend")
backend:set_device_name("Silence")
local session = create_session(dir, "presets", 44100)
assert(session, "cannot create a session in " .. dir)
local tracks = session:new_audio_track(2, 2, nil, 1, "In", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "no track")
local proc = ARDOUR.LuaAPI.new_plugin(session, uid, ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not know " .. uid .. ": was it scanned, or is it on the path?")
assert(tracks:front():add_processor_by_index(proc, 0, nil, true), "cannot add " .. uid)
local plugin = proc:to_insert():plugin(0)

-- Ardour 7.3's Lua has no Plugin:get_presets (its PluginInfo's lists only
-- a user's presets): it finds each of its presets by label.
assert(not plugin:preset_by_label("No Such Preset"), "Ardour finds a preset that is not there")
for _, name in ipairs(names) do
	local record = plugin:preset_by_label(name)
	assert(record, "Ardour lists no preset " .. name)
	say(string.format("listed %s|%s|%s", record.label, record.uri, record.user and "user" or "factory"))
	assert(plugin:load_preset(record), "Ardour cannot load the preset " .. name)
	local values = {}
	for i = 0, 6 do
		local value, refs = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
		assert(refs[3], "Ardour has no control input " .. i)
		values[#values + 1] = string.format("%.6g", value)
	end
	say("loaded " .. name .. "|" .. table.concat(values, " "))
end
close_session()
