-- A headless Ardour session (Dummy backend) that renders a stereo file
-- through Lumpet, in two runs of ardour7-lua, as a user would save a session
-- and open it again later:
--   make   DIR TYPE ID N=VALUE...
--                              a session with one stereo track, Lumpet on it
--                              with these values, saved and closed; TYPE is
--                              the plug-in's kind in ARDOUR.PluginType (LXVST,
--                              LV2), ID what Ardour knows it by (its name, its
--                              URI), N the number among its control inputs
--   make-keyed DIR TYPE ID SIDECHAIN N=VALUE...
--                              the same with a second stereo track, Key, that
--                              feeds no bus: with SIDECHAIN "sidechain" the
--                              plug-in gets a sidechain fed by Key's outputs
--                              (its key inputs, for Lumpet Key), with "none"
--                              it has none, as a plain insert
--   render DIR INPUT FRAMES OUTPUT [KEY]
--                              puts INPUT (in the session's audio folder) on
--                              the track, and KEY on the Key track, opens the
--                              session, which hands the plug-in its saved
--                              state, and exports the master bus as 32-bit
--                              float WAV
-- Ardour 7.3's Lua cannot import audio without its editor, so the render run
-- writes the source and its region into the session file itself.
local NAME, TRACK, KEY = "render", "In", "Key"
local PRESET = "3f0c7a52-51d4-4b43-9d7e-6c8f2a1e9b01" -- lumpet-float.preset
local SUPERCLOCK_PER_SAMPLE = 282240000 // 44100 -- Ardour 7's time unit at 44.1 kHz

local function say(text) io.stderr:write(text .. "\n") end

local function start_engine()
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	assert(backend, "no Dummy backend")
	backend:set_device_name("Silence")
end

-- Each output of the track must feed the same input of the master bus. About
-- one session load in ten comes up with the track not linked to the master
-- bus, so this is checked, and mended, every time.
local function link_to_master(session)
	local track, master = session:route_by_name(TRACK), session:master_out()
	assert(not track:isnil() and not master:isnil(), "no track or no master bus")
	for i = 0, 1 do
		local from, to = track:output():audio(i), master:input():audio(i)
		if not from:connected_to(to:name()) then
			say("track output " .. i .. " was not linked to the master bus: linking it")
			from:connect(to:name())
		end
		assert(from:connected_to(to:name()), "cannot link the track to the master bus")
	end
end

-- What Ardour says about the plug-in, for the test's log.
local function describe(plugin, id)
	local p = plugin:to_insert():plugin(0)
	local controls = 0
	for i = 0, p:parameter_count() - 1 do
		if p:parameter_is_control(i) and p:parameter_is_input(i) then
			controls = controls + 1
		end
	end
	say(string.format("plugin %s: name %s, maker %s, %d parameters, %d of them control inputs",
		id, p:name(), p:maker(), p:parameter_count(), controls))
end

local function machine()
	local uname = assert(io.popen("uname -m"))
	local name = uname:read("l")
	uname:close()
	return name
end

-- Each edit {PATTERN, REPLACEMENT} made once, exactly, in the saved session.
local function edit_session_file(dir, edits)
	local file = dir .. "/" .. NAME .. ".ardour"
	local f = assert(io.open(file))
	local xml = f:read("a")
	f:close()
	for _, edit in ipairs(edits) do
		local count
		xml, count = xml:gsub(edit[1], edit[2], 1)
		assert(count == 1, "the session file has no " .. edit[1])
	end
	f = assert(io.open(file, "w"))
	f:write(xml)
	f:close()
end

local function new_track(session, name)
	local tracks = session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true, false)
	assert(tracks:size() == 1, "no track " .. name)
	return tracks:front()
end

-- The Key track feeds no bus; with a sidechain it feeds the plug-in's instead.
local function unlink_key(session)
	local key, master = session:route_by_name(KEY), session:master_out()
	assert(not key:isnil(), "no Key track")
	local out = key:output()
	for i = 0, 1 do
		local to = master:input():audio(i):name()
		if out:audio(i):connected_to(to) then
			out:disconnect(out:audio(i), to, nil)
		end
		assert(not out:audio(i):connected_to(to), "cannot unlink the Key track from the master bus")
	end
	return out
end

-- Say what the plug-in's sidechain takes, and check it is what `sidechain` asks.
local function check_sidechain(session, sidechain)
	local insert = session:route_by_name(TRACK):nth_plugin(0):to_insert()
	assert(not insert:isnil(), "no plug-in on the track")
	assert(insert:has_sidechain() == sidechain,
		"the plug-in " .. (sidechain and "has no" or "has a") .. " sidechain")
	if sidechain then
		local sc, out = insert:sidechain_input(), session:route_by_name(KEY):output()
		for i = 0, 1 do
			assert(sc:audio(i):connected_to(out:audio(i):name()),
				"sidechain input " .. i .. " is not fed by the Key track")
		end
		say("sidechain " .. sc:name() .. " fed by " .. KEY)
	else
		say("no sidechain")
	end
end

local function make(dir, type, id, settings, sidechain)
	local kind = ARDOUR.PluginType[type]
	assert(kind, "no plug-in type " .. type)
	start_engine()
	local session = create_session(dir, NAME, 44100)
	assert(session, "cannot create a session in " .. dir)
	local track = new_track(session, TRACK)
	local plugin = ARDOUR.LuaAPI.new_plugin(session, id, kind, "")
	assert(not plugin:isnil(), "Ardour does not know " .. id .. ": was it scanned, or is it on the path?")
	assert(track:add_processor_by_index(plugin, 0, nil, true), "cannot add " .. id)
	describe(plugin, id)
	if sidechain ~= nil then
		new_track(session, KEY)
		local out = unlink_key(session)
		if sidechain then
			assert(track:add_sidechain(plugin), "cannot add a sidechain to " .. id)
			local sc = plugin:to_insert():sidechain_input()
			assert(not sc:isnil() and sc:n_ports():n_audio() == 2, "no stereo sidechain input")
			for i = 0, 1 do
				sc:connect(sc:audio(i), out:audio(i):name(), nil)
			end
		end
		check_sidechain(session, sidechain)
	end
	-- set_processor_param counts control inputs only; for LV2 that is not
	-- the port index, which parameter_label and its kin take.
	for _, setting in ipairs(settings) do
		local index, value = setting:match("^(%d+)=([%d.]+)$")
		assert(index, "not N=VALUE: " .. setting)
		assert(ARDOUR.LuaAPI.set_processor_param(plugin, tonumber(index), tonumber(value)),
			"cannot set parameter " .. index)
	end
	-- Lumpet declares no latency in either edition, and Ardour reads it as 0,
	-- but for the VST2 edition in Debian 12's arm64 Ardour 7.3: that build
	-- reads a plug-in's latency 12 bytes before where its x86-64 build does,
	-- from the upper half of a pointer it stores in the record itself (85
	-- frames under qemu), and would move the output that much earlier. A
	-- user there sets the plug-in's latency to 0 in Ardour; so does this
	-- session there, in the file (Ardour's Lua cannot), and says so.
	local latency = plugin:signal_latency()
	local misread = latency ~= 0 and type == "LXVST" and machine() == "aarch64"
	assert(latency == 0 or misread,
		string.format("Ardour gives the plug-in a latency of %d frames; it declares none", latency))
	link_to_master(session)
	-- A VST3 plug-in learns the values from the parameter queue of its next
	-- process call, and its saved state (which a reopened session restores
	-- in place of the controls) is what it has learned: let the engine run
	-- some periods (the Dummy backend runs in real time) before saving.
	ARDOUR.LuaAPI.usleep(2000000)
	session:save_state("", false, false, false, false, false)
	close_session()
	if misread then
		say(string.format("Ardour gives the plug-in a latency of %d frames: setting it to 0", latency))
		edit_session_file(dir, {
			{ '(<Processor [^>]-name="Lumpet"[^>]-use%-user%-latency=")0"', '%11"' },
		})
	end
end

-- For each {TRACK, FILE} (a file in the session's audio folder), the source
-- (both channels of the file) and a region of its whole length at the start
-- of the track's playlist, with no fades; each file `frames` long.
local function place_inputs(dir, placements, frames)
	local sources, regions, edits = "", "", {}
	for n, placement in ipairs(placements) do
		local track, input = placement[1], placement[2]
		local id = 900001 + 4 * (n - 1) -- its two sources, its whole-file region, the track's region
		local source = '<Source name="' .. input .. '" type="audio" flags="" id="%d" natural-position="a0" '
			.. 'captured-for="' .. track .. '" channel="%d" origin="" gain="1"/>'
		local region = '<Region name="%s" muted="0" opaque="1" locked="0" video-locked="0" automatic="%d" '
			.. 'whole-file="%d" import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" '
			.. 'hidden="0" position-locked="0" valid-transients="0" start="a0" '
			.. string.format('length="a%d@a0" ', frames * SUPERCLOCK_PER_SAMPLE)
			.. 'sync-position="a0" ancestral-start="a0" ancestral-length="a0@a0" stretch="1" shift="1" '
			.. 'layering-index="0" tags="" contents="0" envelope-active="0" default-fade-in="0" '
			.. 'default-fade-out="0" fade-in-active="0" fade-out-active="0" scale-amplitude="1" id="%d" '
			.. string.format('type="audio" first-edit="nothing" source-0="%d" source-1="%d" ', id, id + 1)
			.. string.format('master-source-0="%d" master-source-1="%d" channels="2"/>', id, id + 1)
		local name = n == 1 and "input" or track:lower()
		sources = sources .. source:format(id, 0) .. source:format(id + 1, 1)
		regions = regions .. region:format(name, 1, 1, id + 2)
		table.insert(edits, { '(<Playlist [^>]-name="' .. track .. '"[^>]-)/>',
			"%1>" .. region:format(name .. ".1", 0, 0, id + 3):gsub("%%", "%%%%") .. "</Playlist>" })
	end
	table.insert(edits, { "<Sources/>", "<Sources>" .. sources .. "</Sources>" })
	table.insert(edits, { "<Regions/>", "<Regions>" .. regions .. "</Regions>" })
	table.insert(edits, { 'id%-counter="%d+"', 'id-counter="1000000"' }) -- new objects get ids above ours
	edit_session_file(dir, edits)
end

local function render(dir, input, frames, output, key)
	local placements = { { TRACK, input } }
	if key then
		table.insert(placements, { KEY, key })
	end
	place_inputs(dir, placements, frames)
	start_engine()
	local session = load_session(dir, NAME)
	assert(session, "cannot open the session in " .. dir)
	link_to_master(session)
	if not session:route_by_name(KEY):isnil() then
		unlink_key(session)
		check_sidechain(session, session:route_by_name(TRACK):nth_plugin(0):to_insert():has_sidechain())
	end
	assert(session:route_by_name(TRACK):signal_latency() == 0,
		"Ardour gives the track a latency in the reopened session")
	local export = session:simple_export()
	export:set_folder(output:match("^(.*)/[^/]*$"))
	export:set_name(output:match("([^/]*)%.wav$"))
	export:set_range(0, frames)
	assert(export:set_preset(PRESET), "no export preset " .. PRESET)
	assert(export:check_outputs(), "the master bus has no outputs to export")
	assert(export:run_export(), "the export failed")
	say("period " .. session:get_block_size())
	close_session()
	say("exported " .. output)
end

local command = arg[1]
if command == "make" then
	make(arg[2], arg[3], arg[4], { table.unpack(arg, 5) })
elseif command == "make-keyed" then
	assert(arg[5] == "sidechain" or arg[5] == "none", "SIDECHAIN is sidechain or none")
	make(arg[2], arg[3], arg[4], { table.unpack(arg, 6) }, arg[5] == "sidechain")
elseif command == "render" then
	render(arg[2], arg[3], math.tointeger(tonumber(arg[4])), arg[5], arg[6])
else
	error("usage: make DIR TYPE ID N=VALUE... | make-keyed DIR TYPE ID SIDECHAIN N=VALUE... | "
		.. "render DIR INPUT FRAMES OUTPUT [KEY]")
end
