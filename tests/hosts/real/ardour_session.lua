-- A headless Ardour session (Dummy backend) that renders a stereo file
-- through Lumpet, in two runs of ardour7-lua, as a user would save a session
-- and open it again later:
--   make   DIR TYPE ID [sidechain] N=VALUE...
--                              a session with one stereo track, Lumpet on it
--                              with these values, saved and closed; TYPE is
--                              the plug-in's kind in ARDOUR.PluginType (LXVST,
--                              LV2), ID what Ardour knows it by (its name, its
--                              URI), N the number among its control inputs;
--                              with sidechain, a second stereo track that
--                              feeds the plug-in's sidechain and nothing else
--   render DIR INPUT FRAMES OUTPUT [KEY]
--                              puts INPUT (in the session's audio folder) on
--                              the track, KEY on the second one, opens the
--                              session, which hands the plug-in its saved
--                              state, and exports the master bus as 32-bit
--                              float WAV
-- Ardour 7.3's Lua cannot import audio without its editor, so the render run
-- writes the sources and their regions into the session file itself.
local NAME, TRACK, KEY_TRACK = "render", "In", "Key"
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

-- The second track feeds the plug-in's sidechain, each output the input of
-- the same number, and not the master bus: linked so when the session is
-- made (first), checked and mended as link_to_master mends when it is opened.
local function link_to_sidechain(session, plugin, first)
	local key, master = session:route_by_name(KEY_TRACK), session:master_out()
	assert(not key:isnil(), "no track " .. KEY_TRACK)
	local sidechain = plugin:to_insert():sidechain_input()
	assert(not sidechain:isnil(), "the plug-in has no sidechain")
	local out = key:output()
	for i = 0, 1 do
		local from, to = out:audio(i), sidechain:audio(i)
		if from:connected_to(master:input():audio(i):name()) then
			out:disconnect(from, master:input():audio(i):name(), nil)
		end
		if not from:connected_to(to:name()) then
			if not first then
				say("key output " .. i .. " was not linked to the sidechain: linking it")
			end
			sidechain:connect(to, from:name(), nil)
		end
		assert(from:connected_to(to:name()), "cannot link the key track to the sidechain")
		assert(not from:connected_to(master:input():audio(i):name()), "the key track feeds the master bus")
	end
end

-- The track's first plug-in: Lumpet.
local function plugin_on(session)
	local processor = session:route_by_name(TRACK):nth_plugin(0)
	assert(not processor:isnil(), "no plug-in on " .. TRACK)
	return processor
end

-- What Ardour says about the plug-in, for the test's log.
local function describe(plugin, id)
	local insert = plugin:to_insert()
	local p = insert:plugin(0)
	local controls = 0
	for i = 0, p:parameter_count() - 1 do
		if p:parameter_is_control(i) and p:parameter_is_input(i) then
			controls = controls + 1
		end
	end
	say(string.format("plugin %s: name %s, maker %s, %d parameters, %d of them control inputs",
		id, p:name(), p:maker(), p:parameter_count(), controls))
	local audio = ARDOUR.DataType("audio")
	local pins = {}
	for i = 0, insert:natural_input_streams():n_audio() - 1 do
		local port = p:describe_io_port(audio, true, i)
		pins[#pins + 1] = string.format("%d:%s%s", i, port.name, port.is_sidechain and "(sc)" or "")
	end
	say(string.format("plugin inputs %s; sidechain %s", table.concat(pins, " "),
		insert:has_sidechain() and "added" or "none"))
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

local function make(dir, type, id, settings)
	local kind = ARDOUR.PluginType[type]
	assert(kind, "no plug-in type " .. type)
	local keyed = settings[1] == "sidechain"
	if keyed then
		table.remove(settings, 1)
	end
	start_engine()
	local session = create_session(dir, NAME, 44100)
	assert(session, "cannot create a session in " .. dir)
	local track = new_track(session, TRACK)
	local plugin = ARDOUR.LuaAPI.new_plugin(session, id, kind, "")
	assert(not plugin:isnil(), "Ardour does not know " .. id .. ": was it scanned, or is it on the path?")
	assert(track:add_processor_by_index(plugin, 0, nil, true), "cannot add " .. id)
	if keyed then
		new_track(session, KEY_TRACK)
		assert(track:add_sidechain(plugin), "cannot add a sidechain to " .. id)
		link_to_sidechain(session, plugin, true)
	end
	describe(plugin, id)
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

-- For each track its file: the source (both channels of the file, where it
-- is) and a region of its whole length at the start of the track's
-- playlist, with no fades.
local function place_inputs(dir, inputs, frames)
	local source = '<Source name="%s" type="audio" flags="" id="%d" natural-position="a0" '
		.. 'captured-for="%s" channel="%d" origin="" gain="1"/>'
	local region = '<Region name="%s" muted="0" opaque="1" locked="0" video-locked="0" automatic="%d" '
		.. 'whole-file="%d" import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" '
		.. 'hidden="0" position-locked="0" valid-transients="0" start="a0" '
		.. string.format('length="a%d@a0" ', frames * SUPERCLOCK_PER_SAMPLE)
		.. 'sync-position="a0" ancestral-start="a0" ancestral-length="a0@a0" stretch="1" shift="1" '
		.. 'layering-index="0" tags="" contents="0" envelope-active="0" default-fade-in="0" '
		.. 'default-fade-out="0" fade-in-active="0" fade-out-active="0" scale-amplitude="1" id="%d" '
		.. 'type="audio" first-edit="nothing" source-0="%d" source-1="%d" '
		.. 'master-source-0="%d" master-source-1="%d" channels="2"/>'
	local sources, regions, edits = "", "", {}
	for n, input in ipairs(inputs) do
		local id = 900000 + 10 * n -- ids of ours: sources id + 1 and + 2, regions + 3 and + 4
		local left, right = id + 1, id + 2
		sources = sources .. source:format(input.file, left, input.track, 0)
			.. source:format(input.file, right, input.track, 1)
		regions = regions .. region:format(input.name, 1, 1, id + 3, left, right, left, right)
		local placed = region:format(input.name .. ".1", 0, 0, id + 4, left, right, left, right)
		edits[#edits + 1] = { '(<Playlist [^>]-name="' .. input.track .. '"[^>]-)/>',
			"%1>" .. placed:gsub("%%", "%%%%") .. "</Playlist>" }
	end
	edits[#edits + 1] = { "<Sources/>", "<Sources>" .. sources .. "</Sources>" }
	edits[#edits + 1] = { "<Regions/>", "<Regions>" .. regions .. "</Regions>" }
	edits[#edits + 1] = { 'id%-counter="%d+"', 'id-counter="1000000"' } -- new objects get ids above ours
	edit_session_file(dir, edits)
end

local function render(dir, input, frames, output, key)
	local inputs = { { track = TRACK, file = input, name = "input" } }
	if key then
		inputs[2] = { track = KEY_TRACK, file = key, name = "key" }
	end
	place_inputs(dir, inputs, frames)
	start_engine()
	local session = load_session(dir, NAME)
	assert(session, "cannot open the session in " .. dir)
	link_to_master(session)
	local plugin = plugin_on(session)
	assert(plugin:to_insert():has_sidechain() == (key ~= nil),
		key and "the session has no sidechain for the key" or "the session has a sidechain but no key")
	if key then
		link_to_sidechain(session, plugin, false)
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
elseif command == "render" then
	render(arg[2], arg[3], math.tointeger(tonumber(arg[4])), arg[5], arg[6])
else
	error("usage: make DIR TYPE ID [sidechain] N=VALUE... | render DIR INPUT FRAMES OUTPUT [KEY]")
end
