-- Drives YIM-Lumbra in Ardour 7, headless, as a user would: run with
-- ardour7-lua, one process per session.
--
--   ardour7-lua lumbra-in-ardour.lua create SESSION_DIR PROGRAM_LABEL PARAMETER VALUE
--     makes a session with one stereo track per format (LV2, VST3, VST2), each
--     with the plug-in inserted, loads the program PROGRAM_LABEL as a preset,
--     reads the controls, sets the control named PARAMETER to VALUE through
--     the host, reads them again and saves the session;
--   ardour7-lua lumbra-in-ardour.lua reopen SESSION_DIR
--     opens the saved session and reads the controls.
--
-- Every reading is printed on a line of its own:
--   READ <phase> <format> <control name> <value>
-- (spaces in names as underscores) and each step as STEP <what> <format>
-- <ok|failed>.  Headless Ardour finds plug-ins only in its plug-in cache,
-- which its scanners write (tests/daw/ArdourSessionTest.cpp runs them): the
-- VST3 and VST2 folders come from LUMBRA_VST3_PATH and LUMBRA_VST2_PATH, the
-- LV2 bundle from LV2_PATH, all in the build tree (two copies of one plug-in
-- confuse every host).

-- Line by line, so that what was done shows even if Ardour crashes.
io.stdout:setvbuf ("line")
local mode, sessionDir = arg[1], arg[2]
local sessionName = "lumbra"

local formats = {
    { name = "LV2",  type = ARDOUR.PluginType.LV2,   id = "https://yim-wemora.example/lumbra/lv2" },
    { name = "VST3", type = ARDOUR.PluginType.VST3,  id = "5653544C4D423179696D2D6C756D6272" },
    { name = "VST2", type = ARDOUR.PluginType.LXVST, id = "1280131633" },
}

-- PluginPropertyAutomation, the automation type of LV2 properties, is the one
-- after PluginAutomation; Ardour's Lua bindings do not name it.
local propertyAutomation = ARDOUR.AutomationType.PluginAutomation + 1

local function step (what, format, ok)
    print (string.format ("STEP %s %s %s", what, format, ok and "ok" or "failed"))
end

-- The host's controls of a plug-in insert, in order: name and automation control.
local function controlsOf (proc, format)
    local controls = {}
    local insert = proc:to_insert ()
    local automatable = proc:to_automatable ()

    if format == "LV2" then
        -- The parameters are LV2 properties; their controls carry the
        -- property's URID, which Ardour assigns when it loads the plug-in.
        for urid = 1, 4096 do
            local ac = automatable:automation_control (Evoral.Parameter (propertyAutomation, 0, urid), false)
            if not ac:isnil () then
                table.insert (controls, { name = ac:desc ().label, control = ac })
            end
        end
    else
        local plugin = insert:plugin (0)
        for port = 0, plugin:parameter_count () - 1 do
            if plugin:parameter_is_control (port) and plugin:parameter_is_input (port) then
                local ac = automatable:automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
                if not ac:isnil () then
                    table.insert (controls, { name = plugin:parameter_label (port), control = ac })
                end
            end
        end
    end

    return controls
end

local function readControls (phase, format, proc)
    for _, c in ipairs (controlsOf (proc, format)) do
        print (string.format ("READ %s %s %s %.6f", phase, format, c.name:gsub (" ", "_"), c.control:get_value ()))
    end
end

local function findPluginInsert (route)
    local i = 0
    while true do
        local proc = route:nth_plugin (i)
        if proc:isnil () then return nil end
        if proc:display_name () == "YIM-Lumbra" then return proc end
        i = i + 1
    end
end

-- Gives the audio engine time to run some blocks, so that what the plug-in
-- reports from its audio thread reaches the host.
local function letTheEngineRun ()
    ARDOUR.LuaAPI.usleep (500000)
end

-- The dummy backend is hidden unless asked for.
ARDOUR.config ():set_hide_dummy_backend (false)
ARDOUR.config ():set_plugin_path_vst3 (os.getenv ("LUMBRA_VST3_PATH") or "")
ARDOUR.config ():set_plugin_path_lxvst (os.getenv ("LUMBRA_VST2_PATH") or "")
AudioEngine:set_backend ("None (Dummy)", "", "")

if mode == "create" then
    local programLabel, parameterName, parameterValue = arg[3], arg[4], tonumber (arg[5])
    assert (create_session (sessionDir, sessionName, 48000), "cannot create the session")

    for _, f in ipairs (formats) do
        local tracks = Session:new_audio_track (2, 2, nil, 1, f.name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
        local route = tracks:front ()
        local proc = ARDOUR.LuaAPI.new_plugin (Session, f.id, f.type, "")
        step ("insert", f.name, not proc:isnil () and route:add_processor_by_index (proc, 0, nil, true) == 0)

        if not proc:isnil () then
            letTheEngineRun ()
            readControls ("inserted", f.name, proc)

            local plugin = proc:to_insert ():plugin (0)
            local preset = plugin:preset_by_label (programLabel)
            step ("program", f.name, preset ~= nil and plugin:load_preset (preset))
            letTheEngineRun ()
            readControls ("program", f.name, proc)

            local set = false
            for _, c in ipairs (controlsOf (proc, f.name)) do
                if c.name == parameterName then
                    c.control:set_value (parameterValue, PBD.GroupControlDisposition.NoGroup)
                    set = true
                end
            end
            step ("set", f.name, set)
            letTheEngineRun ()
            readControls ("set", f.name, proc)
        end

        proc = nil
        route = nil
        tracks = nil
    end

    step ("save", "session", Session:save_state ("", false, false, false, false, false) == 0)
elseif mode == "reopen" then
    assert (load_session (sessionDir, sessionName), "cannot open the session")
    letTheEngineRun ()

    for _, f in ipairs (formats) do
        local route = Session:route_by_name (f.name)
        local proc = route:isnil () and nil or findPluginInsert (route)
        step ("find", f.name, proc ~= nil)

        if proc ~= nil then
            readControls ("reopened", f.name, proc)
        end

        proc = nil
        route = nil
    end
else
    error ("usage: lumbra-in-ardour.lua create|reopen SESSION_DIR ...")
end

-- Ardour 7.3's session teardown crashes now and then while Lua still holds
-- references into the session: drop them all first.
collectgarbage ()
close_session ()
print ("DONE")
