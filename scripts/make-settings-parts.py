#!/usr/bin/env python3
"""Writes the scene parts of the settings and the sound (assets/scenes/parts/): the menus'
settings panel (settings_menu.json), the mission pause menu's settings tabs
(settings_mission.json) and the two sound managers (menu_sound.json, mission_sound.json).

The two settings panels share their controls, laid out twice, so they are made here from one
description. The JSON files are what the game reads; edit this script, run it again, and commit
both. Standard library only; the output is the same on every run.
Usage: scripts/make-settings-parts.py [SCENES_DIR]
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "scenes")

def dump(v, ind=0):
    """JSON with one key per line and short lists of numbers or names on one line."""
    sp = ' ' * ind
    if isinstance(v, dict):
        if not v: return '{}'
        items = [f'{sp} {json.dumps(k)}: {dump(x, ind + 1)}' for k, x in v.items()]
        return '{\n' + ',\n'.join(items) + '\n' + sp + '}'
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            return '[' + ', '.join(json.dumps(x) for x in v) + ']'
        items = [sp + ' ' + dump(x, ind + 1) for x in v]
        return '[\n' + ',\n'.join(items) + '\n' + sp + ']'
    return json.dumps(v)

def obj(id, name=None, parent=None, active=True, comps=(), note=None):
    o = {'id': id}
    if name: o['name'] = name
    if parent: o['parent'] = parent
    if not active: o['active'] = False
    if note: o['note'] = note
    if comps: o['components'] = list(comps)
    return o

def image(rect, sprite, color=None, blocks=True):
    f = {'rect': rect, 'sprite': sprite}
    if color: f['color'] = color
    if not blocks: f['blocksInput'] = False
    return {'type': 'Image', 'fields': f}

def label(rect, text, size=36, color=None):
    f = {'rect': rect, 'text': text, 'fontSize': size}
    if color: f['color'] = color
    return {'type': 'Label', 'fields': f}

def button(rect, *bindings):
    return {'type': 'Button', 'fields': {'rect': rect, 'onClick': list(bindings)}}

def bind(target, cls, op, arg=None):
    b = {'target': target, 'class': cls, 'op': op}
    if arg is not None: b['arg'] = arg
    return b

def slider(rect, lo, hi, value, *bindings):
    return {'type': 'Slider', 'fields': {'rect': rect, 'minValue': lo, 'maxValue': hi,
                                          'value': value, 'onValueChanged': list(bindings)}}

def push(id, name, parent, rect, text, bindings, size=36, sprite='button', active=True):
    return obj(id, name, parent, active, [image(rect, sprite), button(rect, *bindings), label(rect, text, size)])

def write(file, doc):
    path = os.path.join(OUT, file)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(dump(doc) + '\n')

# ---------------------------------------------------------------- the controls both panels share
def controls(p, parent, script, sound, lay):
    """The driving controls' settings under `parent`, ids starting with `p`; `lay` places them."""
    S = lambda op, arg=None: bind(script, 'settingScript', op, arg)
    click = bind(sound, 'SoundManager', 'PlayClickSound')
    out = []
    out.append(obj(p + 'SteeringTitle', 'Steering Title', parent, comps=[label(lay['steerTitle'], 'STEERING', 40)]))
    # Previews in the arrows' order, left to right: touch buttons, steering wheel, tilt.
    for key, title, sprite, caption in [('Buttons', 'Touch Buttons', 'controls_buttons', 'BUTTONS'),
                                         ('Wheel', 'Steering Wheel', 'controls_wheel', 'STEERING WHEEL'),
                                         ('Tilt', 'Tilt', 'controls_tilt', 'TILT')]:
        r = lay['preview' + key]
        out.append(obj(p + 'Preview' + key, title + ' Preview', parent,
                       comps=[image(r, sprite, blocks=False)]))
        out.append(obj(p + 'Caption' + key, title + ' Caption', parent,
                       comps=[label([r[0], r[1] + r[3] + 6, r[2], 40], caption, 28)]))
    # Highlights in the stored mode's numbering: 0 tilt, 1 steering wheel, 2 touch buttons.
    for key, title in [('Tilt', 'Tilt'), ('Wheel', 'Steering Wheel'), ('Buttons', 'Touch Buttons')]:
        r = lay['preview' + key]
        out.append(obj(p + 'Hover' + key, title + ' Highlight', parent, active=(key == 'Wheel'),
                       comps=[image([r[0] - 10, r[1] - 10, r[2] + 20, r[3] + 20], 'highlight', blocks=False)]))
    out.append(push(p + 'ModeLeft', 'Mode Left', parent, lay['modeLeft'], '<', [S('OnClickLeft'), click], 48))
    out.append(push(p + 'ModeRight', 'Mode Right', parent, lay['modeRight'], '>', [S('OnClickRight'), click], 48))
    out.append(obj(p + 'HandTitle', 'Hand Title', parent, comps=[label(lay['handTitle'], 'CONTROLS ON', 32)]))
    out.append(push(p + 'RightHand', 'Right Hand', parent, lay['rightHand'], 'RIGHT', [S('RightHandBtn'), click], 32))
    out.append(push(p + 'LeftHand', 'Left Hand', parent, lay['leftHand'], 'LEFT', [S('LefthandBtn'), click], 32))
    r = lay['leftHand']
    out.append(obj(p + 'LeftHandHover', 'Left Hand Highlight', parent, active=False,
                   comps=[image([r[0] - 10, r[1] - 10, r[2] + 20, r[3] + 20], 'highlight', blocks=False)]))
    out.append(obj(p + 'SensitivityTitle', 'Sensitivity Title', parent, comps=[label(lay['sensTitle'], 'SENSITIVITY', 32)]))
    out.append(obj(p + 'SensitivitySlider', 'Sensitivity Slider', parent,
                   comps=[image(lay['sens'], 'slider'), slider(lay['sens'], 0, 1, 0.5)]))
    out.append(obj(p + 'LanguageTitle', 'Language Title', parent, comps=[label(lay['langTitle'], 'LANGUAGE', 32)]))
    lr = lay['lang']
    out.append(push(p + 'LanguageLeft', 'Language Left', parent, [lr[0], lr[1], 80, lr[3]], '<',
                    [S('LanguageLeftRightBtn', 'Left'), click], 40))
    out.append(obj(p + 'LanguageText', 'Language Text', parent,
                   comps=[label([lr[0] + 90, lr[1], lr[2] - 180, lr[3]], 'ENGLISH', 32)]))
    out.append(push(p + 'LanguageRight', 'Language Right', parent, [lr[0] + lr[2] - 80, lr[1], 80, lr[3]], '>',
                    [S('LanguageLeftRightBtn', 'Right'), click], 40))
    return out

def graphics(p, parent, script, sound, lay):
    """Quality, shadows, the volumes and the sound toggle under `parent`."""
    S = lambda op, arg=None: bind(script, 'settingScript', op, arg)
    click = bind(sound, 'SoundManager', 'PlayClickSound')
    out = []
    q = lay['quality']
    out.append(obj(p + 'QualityTitle', 'Quality Title', parent, comps=[label(lay['qualityTitle'], 'QUALITY', 32)]))
    out.append(push(p + 'QualityLeft', 'Quality Left', parent, [q[0], q[1], 80, q[3]], '<',
                    [S('QualityLeftRightBtn', 'Left'), click], 40))
    out.append(obj(p + 'QualityText', 'Quality Text', parent, comps=[label([q[0] + 90, q[1], q[2] - 180, q[3]], 'HIGH', 32)]))
    out.append(push(p + 'QualityRight', 'Quality Right', parent, [q[0] + q[2] - 80, q[1], 80, q[3]], '>',
                    [S('QualityLeftRightBtn', 'Right'), click], 40))
    out.append(obj(p + 'ShadowTitle', 'Shadow Title', parent, comps=[label(lay['shadowTitle'], 'SHADOWS', 32)]))
    s = lay['shadow']
    out.append(obj(p + 'ShadowToggle', 'Shadow Toggle', parent,
                   comps=[image(s, 'button'), button(s, S('ShadowLeftRightBtn'), click)]))
    out.append(obj(p + 'ShadowText', 'Shadow Text', p + 'ShadowToggle', comps=[label(s, 'ON', 32)]))
    out.append(obj(p + 'SoundTitle', 'Sound Title', parent, comps=[label(lay['soundTitle'], 'SOUND', 32)]))
    out.append(obj(p + 'SoundSlider', 'Sound Slider', parent,
                   comps=[image(lay['sound'], 'slider'), slider(lay['sound'], -80, 0, -20, S('adjustSoundVolume'))]))
    out.append(obj(p + 'MusicTitle', 'Music Title', parent, comps=[label(lay['musicTitle'], 'MUSIC', 32)]))
    out.append(obj(p + 'MusicSlider', 'Music Slider', parent,
                   comps=[image(lay['music'], 'slider'), slider(lay['music'], -80, 0, -20, S('adjustMusicVolume'))]))
    # The sound toggle: the "off" face shows while sound plays and silences it; the "on" face
    # shows once it is silent and brings it back.
    t = lay['toggle']
    out.append(push(p + 'SoundOffFace', 'Sound Off Face', parent, t, 'SOUND: ON', [S('OnClickSoundOFF'), click], 32, 'sound_on'))
    out.append(push(p + 'SoundOnFace', 'Sound On Face', parent, t, 'SOUND: OFF', [S('OnClickSoundOn'), click], 32, 'sound_off', active=False))
    return out

def script_fields(p, game_play):
    f = {
        'soundSlider': p + 'SoundSlider', 'musicSlider': p + 'MusicSlider',
        'SenstivitySlider': p + 'SensitivitySlider',
        'qualityText': p + 'QualityText', 'shadowText': p + 'ShadowText',
        'tiltControl': p + 'PreviewTilt', 'steeringControl': p + 'PreviewWheel',
        'buttonControls': p + 'PreviewButtons',
        'controlsHower': [p + 'HoverTilt', p + 'HoverWheel', p + 'HoverButtons'],
        'soundOn': p + 'SoundOnFace', 'soundOff': p + 'SoundOffFace',
        'qualityCount': 2, 'shadowCount': 1, 'isGamePlay': game_play,
        'FlipButtonHover': p + 'LeftHandHover',
    }
    return f

# ---------------------------------------------------------------- menu panel
P = 'settings'
menu_lay = {
    'steerTitle': [360, 300, 1200, 50],
    'previewButtons': [430, 370, 300, 190], 'previewWheel': [810, 370, 300, 190], 'previewTilt': [1190, 370, 300, 190],
    'modeLeft': [320, 420, 90, 90], 'modeRight': [1510, 420, 90, 90],
    'handTitle': [360, 650, 380, 70], 'rightHand': [780, 650, 300, 70], 'leftHand': [1120, 650, 300, 70],
    'sensTitle': [360, 750, 380, 60], 'sens': [780, 760, 640, 40],
    'langTitle': [360, 830, 380, 60], 'lang': [780, 830, 640, 60],
}
menu_gfx = {
    'qualityTitle': [360, 320, 380, 70], 'quality': [780, 320, 640, 70],
    'shadowTitle': [360, 420, 380, 70], 'shadow': [870, 420, 460, 70],
    'soundTitle': [360, 540, 380, 60], 'sound': [780, 550, 640, 40],
    'musicTitle': [360, 640, 380, 60], 'music': [780, 650, 640, 40],
    'toggle': [870, 750, 460, 80],
}
objs = [
    obj(P, 'Settings', note='The panel behaviour, always active so that it applies the stored settings when the scene starts.',
        comps=[{'type': 'settingScript', 'fields': script_fields(P, False)},
               {'type': 'PanelSwitch', 'fields': {'panel': P + 'Panel'}}]),
    push(P + 'Open', 'Settings Button', P, [1770, 30, 120, 120], 'SETTINGS',
         [bind(P, 'PanelSwitch', 'Show'), bind('soundManager', 'SoundManager', 'PlayPopupSound')], 20, 'icon_settings'),
    obj(P + 'Panel', 'Settings Panel', P, active=False,
        note='Covers the screen while open, so nothing under it takes a press.',
        comps=[image([0, 0, 1920, 1080], 'blank', color=[0, 0, 0, 0.6])]),
    obj(P + 'Window', 'Settings Window', P + 'Panel',
        comps=[image([260, 90, 1400, 900], 'panel'),
               {'type': 'settingGamePlay', 'note': 'the two tabs of the panel',
                'fields': {'general_Button': P + 'TabControls', 'setting_Button': P + 'TabGraphics',
                           'generalPanel': P + 'ControlsPage', 'settingPanel': P + 'GraphicsPage'}}]),
    obj(P + 'Title', 'Settings Title', P + 'Window', comps=[label([260, 100, 1400, 80], 'SETTINGS', 56)]),
    push(P + 'Close', 'Settings Close', P + 'Window', [1560, 105, 80, 80], 'X',
         [bind(P, 'PanelSwitch', 'Hide'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 40),
    push(P + 'TabControls', 'Controls Tab', P + 'Window', [360, 200, 580, 80], 'CONTROLS',
         [bind(P + 'Window', 'settingGamePlay', 'generalButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36),
    push(P + 'TabGraphics', 'Graphics Tab', P + 'Window', [980, 200, 580, 80], 'GRAPHICS & SOUND',
         [bind(P + 'Window', 'settingGamePlay', 'settingButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36),
    obj(P + 'ControlsPage', 'Controls Page', P + 'Window'),
    obj(P + 'GraphicsPage', 'Graphics Page', P + 'Window', active=False),
]
objs += controls(P, P + 'ControlsPage', P, 'soundManager', menu_lay)
objs += graphics(P, P + 'GraphicsPage', P, 'soundManager', menu_gfx)
objs.append(push(P + 'Save', 'Settings Save', P + 'Window', [810, 905, 300, 70], 'SAVE',
                 [bind(P, 'settingScript', 'saveButtonClicked'), bind(P, 'PanelSwitch', 'Hide'),
                  bind('soundManager', 'SoundManager', 'PlayClickSound')], 40))
write('parts/settings_menu.json', {
    'part': 'Settings panel (menus)',
    'note': 'The settings panel of the menu scenes, opened by the settings button at the top right. '
            'Include it together with parts/menu_sound.json: its controls play the sound manager\'s clicks, '
            'and the panel moves the mixer through the sound manager. Ids start with "settings".',
    'objects': objs})

# ---------------------------------------------------------------- the sound managers
def sound_manager(menu):
    return obj('soundManager', 'Sound Manager', comps=[{'type': 'SoundManager', 'fields': {
        'sounds': 'sounds', 'music': 'music',
        'TruckSelectionSound': 'popup', 'LevelSelectionSound': 'click', 'GameStartSound': 'siren',
        'ClickSound': 'click', 'NextClickSound': 'click', 'PopupSound': 'popup', 'starsSound': 'coin',
        'FailedSound': 'fail', 'SuccessSound': 'success', 'isMainMenu': menu,
        'GamePlayMusicSeason': ['mission_music_0', 'mission_music_1'], 'MenuMusic': 'menu_music',
        'isGamePlay': not menu}}])
write('parts/menu_sound.json', {
    'part': 'Sound manager (menus)',
    'note': 'Menu music in a loop and the interface sounds; bind controls to its Play... operations by the id "soundManager".',
    'objects': [sound_manager(True)]})
write('parts/mission_sound.json', {
    'part': 'Sound manager (mission)',
    'note': 'Mission music (the first clip of the list unless "Particels" says otherwise), 15 dB under the stored level, '
            'and the event sounds; the id is "soundManager", as in the menus.',
    'objects': [sound_manager(False)]})

# ---------------------------------------------------------------- the pause menu's settings tabs
P = 'pauseSettings'
pause_lay = {
    'steerTitle': [300, 250, 640, 50],
    'previewButtons': [330, 320, 180, 120], 'previewWheel': [530, 320, 180, 120], 'previewTilt': [730, 320, 180, 120],
    'modeLeft': [230, 345, 70, 70], 'modeRight': [940, 345, 70, 70],
    'handTitle': [300, 520, 260, 60], 'rightHand': [580, 520, 170, 60], 'leftHand': [770, 520, 170, 60],
    'sensTitle': [300, 610, 260, 60], 'sens': [580, 620, 360, 40],
    'langTitle': [300, 690, 260, 60], 'lang': [580, 690, 360, 60],
}
pause_gfx = {
    'qualityTitle': [1000, 260, 260, 60], 'quality': [1280, 260, 380, 60],
    'shadowTitle': [1000, 350, 260, 60], 'shadow': [1340, 350, 260, 60],
    'soundTitle': [1000, 450, 260, 60], 'sound': [1280, 460, 380, 40],
    'musicTitle': [1000, 540, 260, 60], 'music': [1280, 550, 380, 40],
    'toggle': [1340, 630, 260, 70],
}
sf = script_fields(P, True)
sf.update({'rightControls': 'rightHandControls', 'leftControls': 'leftHandControls', 'mobileButtons': 'mobileControls'})
objs = [
    obj(P, 'Pause Settings',
        note='The panel behaviour, always active: it applies the stored settings when the mission starts, and the mission HUD '
             'saves through it on resume and restart.',
        comps=[{'type': 'settingScript', 'fields': sf}]),
    obj(P + 'Tabs', 'Pause Tabs', 'pauseMenu',
        comps=[{'type': 'settingGamePlay', 'fields': {
            'general_Button': P + 'TabGeneral', 'setting_Button': P + 'TabSettings',
            'generalPanel': 'pauseGeneral', 'settingPanel': P + 'Page'}}]),
    push(P + 'TabGeneral', 'General Tab', P + 'Tabs', [560, 140, 380, 80], 'GENERAL',
         [bind(P + 'Tabs', 'settingGamePlay', 'generalButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36),
    push(P + 'TabSettings', 'Settings Tab', P + 'Tabs', [980, 140, 380, 80], 'SETTINGS',
         [bind(P + 'Tabs', 'settingGamePlay', 'settingButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36),
    obj('pauseGeneral', 'Pause General Page', P + 'Tabs',
        note='The general tab: the pause menu\'s own buttons (resume, restart, home) go here with "parent": "pauseGeneral".'),
    obj(P + 'Page', 'Pause Settings Page', P + 'Tabs', active=False),
]
objs += controls(P, P + 'Page', P, 'soundManager', pause_lay)
objs += graphics(P, P + 'Page', P, 'soundManager', pause_gfx)
objs.append(push(P + 'Save', 'Pause Settings Save', P + 'Page', [810, 780, 300, 80], 'SAVE',
                 [bind(P, 'settingScript', 'saveButtonClicked'), bind(P + 'Tabs', 'settingGamePlay', 'generalButton_Clicked'),
                  bind('soundManager', 'SoundManager', 'PlayClickSound')], 40))
write('parts/settings_mission.json', {
    'part': 'Settings tabs (mission pause menu)',
    'note': 'The pause menu\'s general and settings tabs. The mission scene provides "pauseMenu" (the pause menu, under which '
            'the tabs hang), "mobileControls" (the kit\'s MobileControls), "rightHandControls" and "leftHandControls" (its two '
            'control sets), and includes parts/mission_sound.json. Ids start with "pauseSettings", but for "pauseGeneral".',
    'objects': objs})
