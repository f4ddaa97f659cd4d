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

def image(rect, sprite, color=None, blocks=True, decoration=False):
    """decoration: a background a player needs nothing from (it may lie under an advert)."""
    f = {'rect': rect, 'sprite': sprite}
    if color: f['color'] = color
    if not blocks: f['blocksInput'] = False
    if decoration: f['decoration'] = True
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

def icon_push(id, name, parent, rect, text, bindings, size, sprite, active=True):
    """A control whose icon is square at the left of `rect` and whose text stands beside it, never
    across it; the whole rect takes the press."""
    x, y, w, h = rect
    return obj(id, name, parent, active, [image([x, y, h, h], sprite), button(rect, *bindings),
                                           label([x + h + 12, y, w - h - 12, h], text, size)])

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
                       comps=[label([r[0], r[1] + r[3] + 12, r[2], 40], caption, 28)]))
    # Highlights in the stored mode's numbering: 0 tilt, 1 steering wheel, 2 touch buttons.
    for key, title in [('Tilt', 'Tilt'), ('Wheel', 'Steering Wheel'), ('Buttons', 'Touch Buttons')]:
        r = lay['preview' + key]
        out.append(obj(p + 'Hover' + key, title + ' Highlight', parent, active=(key == 'Wheel'),
                       comps=[image([r[0] - 10, r[1] - 10, r[2] + 20, r[3] + 20], 'selected', blocks=False)]))
    out.append(push(p + 'ModeLeft', 'Mode Left', parent, lay['modeLeft'], '<', [S('OnClickLeft'), click], 48))
    out.append(push(p + 'ModeRight', 'Mode Right', parent, lay['modeRight'], '>', [S('OnClickRight'), click], 48))
    out.append(obj(p + 'HandTitle', 'Hand Title', parent, comps=[label(lay['handTitle'], 'CONTROLS ON', 32)]))
    out.append(push(p + 'RightHand', 'Right Hand', parent, lay['rightHand'], 'RIGHT', [S('RightHandBtn'), click], 32))
    out.append(push(p + 'LeftHand', 'Left Hand', parent, lay['leftHand'], 'LEFT', [S('LefthandBtn'), click], 32))
    r = lay['leftHand']
    out.append(obj(p + 'LeftHandHover', 'Left Hand Highlight', parent, active=False,
                   comps=[image([r[0] - 10, r[1] - 10, r[2] + 20, r[3] + 20], 'selected', blocks=False)]))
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
    out.append(icon_push(p + 'SoundOffFace', 'Sound Off Face', parent, t, 'SOUND IS ON', [S('OnClickSoundOFF'), click], 32, 'sound_on'))
    out.append(icon_push(p + 'SoundOnFace', 'Sound On Face', parent, t, 'SOUND IS OFF', [S('OnClickSoundOn'), click], 32, 'sound_off', active=False))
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
# Menus show the bottom banner and the loading ad at the bottom left (788x656 canvas px): the
# panel's controls keep to the band above it (y < 423) and the column right of it (x >= 788).
menu_lay = {
    'steerTitle': [300, 214, 1320, 40],
    'previewButtons': [430, 268, 260, 100], 'previewWheel': [830, 268, 260, 100], 'previewTilt': [1230, 268, 260, 100],
    'modeLeft': [300, 275, 90, 90], 'modeRight': [1530, 275, 90, 90],
    'handTitle': [820, 450, 330, 70], 'rightHand': [1180, 450, 300, 70], 'leftHand': [1520, 450, 300, 70],
    'sensTitle': [820, 560, 330, 60], 'sens': [1180, 570, 640, 40],
    'langTitle': [820, 660, 330, 60], 'lang': [1180, 660, 640, 60],
}
menu_gfx = {
    'qualityTitle': [820, 250, 330, 70], 'quality': [1180, 250, 640, 70],
    'shadowTitle': [820, 350, 330, 70], 'shadow': [1270, 350, 460, 70],
    'soundTitle': [820, 460, 330, 60], 'sound': [1180, 470, 640, 40],
    'musicTitle': [820, 560, 330, 60], 'music': [1180, 570, 640, 40],
    'toggle': [1180, 660, 460, 80],
}
objs = [
    obj(P, 'Settings', note='The panel behaviour, always active so that it applies the stored settings when the scene starts.',
        comps=[{'type': 'settingScript', 'fields': script_fields(P, False)},
               {'type': 'PanelSwitch', 'fields': {'panel': P + 'Panel'}}]),
    obj(P + 'Open', 'Settings Button', P, comps=[
        image([1770, 30, 120, 120], 'icon_settings'),
        button([1770, 30, 120, 120], bind(P, 'PanelSwitch', 'Show'), bind('soundManager', 'SoundManager', 'PlayPopupSound'))]),
    obj(P + 'Panel', 'Settings Panel', P, active=False,
        note='Covers the screen while open, so nothing under it takes a press.',
        comps=[image([0, 0, 1920, 1080], 'blank', color=[0, 0, 0, 0.6], decoration=True)]),
    obj(P + 'Window', 'Settings Window', P + 'Panel',
        comps=[image([240, 20, 1660, 900], 'panel', decoration=True),
               {'type': 'settingGamePlay', 'note': 'the two tabs of the panel',
                'fields': {'general_Button': P + 'TabControls', 'setting_Button': P + 'TabGraphics',
                           'generalPanel': P + 'ControlsPage', 'settingPanel': P + 'GraphicsPage'}}]),
    obj(P + 'Title', 'Settings Title', P + 'Window', comps=[label([560, 34, 800, 80], 'SETTINGS', 56)]),
    push(P + 'Close', 'Settings Close', P + 'Window', [1780, 34, 80, 80], 'X',
         [bind(P, 'PanelSwitch', 'Hide'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 40),
    push(P + 'TabControls', 'Controls Tab', P + 'Window', [360, 126, 580, 80], 'CONTROLS',
         [bind(P + 'Window', 'settingGamePlay', 'generalButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36, 'tab'),
    push(P + 'TabGraphics', 'Graphics Tab', P + 'Window', [980, 126, 580, 80], 'GRAPHICS & SOUND',
         [bind(P + 'Window', 'settingGamePlay', 'settingButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36, 'tab'),
    obj(P + 'ControlsPage', 'Controls Page', P + 'Window'),
    obj(P + 'GraphicsPage', 'Graphics Page', P + 'Window', active=False),
]
objs += controls(P, P + 'ControlsPage', P, 'soundManager', menu_lay)
objs += graphics(P, P + 'GraphicsPage', P, 'soundManager', menu_gfx)
objs.append(push(P + 'Save', 'Settings Save', P + 'Window', [1520, 790, 340, 100], 'SAVE',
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
# The mission also shows the top banner (840x131 at the top centre): the tabs and the steering
# choice take the band under it, the rest the column right of the loading ad.
pause_lay = {
    'steerTitle': [60, 240, 720, 40],
    'previewButtons': [130, 292, 180, 70], 'previewWheel': [330, 292, 180, 70], 'previewTilt': [530, 292, 180, 70],
    'modeLeft': [40, 294, 76, 70], 'modeRight': [724, 294, 76, 70],
    'handTitle': [840, 250, 300, 60], 'rightHand': [1160, 250, 330, 60], 'leftHand': [1520, 250, 330, 60],
    'sensTitle': [840, 330, 300, 60], 'sens': [1160, 340, 690, 40],
    'langTitle': [840, 410, 300, 60], 'lang': [1160, 410, 690, 60],
}
pause_gfx = {
    'qualityTitle': [840, 490, 300, 60], 'quality': [1160, 490, 690, 60],
    'shadowTitle': [840, 570, 300, 60], 'shadow': [1340, 570, 330, 60],
    'soundTitle': [840, 650, 300, 60], 'sound': [1160, 660, 690, 40],
    'musicTitle': [840, 730, 300, 60], 'music': [1160, 740, 690, 40],
    'toggle': [1160, 810, 400, 70],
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
    push(P + 'TabGeneral', 'General Tab', P + 'Tabs', [60, 150, 440, 80], 'GENERAL',
         [bind(P + 'Tabs', 'settingGamePlay', 'generalButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36, 'tab'),
    push(P + 'TabSettings', 'Settings Tab', P + 'Tabs', [540, 150, 440, 80], 'SETTINGS',
         [bind(P + 'Tabs', 'settingGamePlay', 'settingButton_Clicked'), bind('soundManager', 'SoundManager', 'PlayClickSound')], 36, 'tab'),
    obj('pauseGeneral', 'Pause General Page', P + 'Tabs',
        note='The general tab: the pause menu\'s own buttons (resume, restart, home) go here with "parent": "pauseGeneral".'),
    obj(P + 'Page', 'Pause Settings Page', P + 'Tabs', active=False),
]
objs += controls(P, P + 'Page', P, 'soundManager', pause_lay)
objs += graphics(P, P + 'Page', P, 'soundManager', pause_gfx)
objs.append(push(P + 'Save', 'Pause Settings Save', P + 'Page', [1600, 810, 280, 80], 'SAVE',
                 [bind(P, 'settingScript', 'saveButtonClicked'), bind(P + 'Tabs', 'settingGamePlay', 'generalButton_Clicked'),
                  bind('soundManager', 'SoundManager', 'PlayClickSound')], 40))
write('parts/settings_mission.json', {
    'part': 'Settings tabs (mission pause menu)',
    'note': 'The pause menu\'s general and settings tabs. The mission scene provides "pauseMenu" (the pause menu, under which '
            'the tabs hang), "mobileControls" (the kit\'s MobileControls), "rightHandControls" and "leftHandControls" (its two '
            'control sets), and includes parts/mission_sound.json. Ids start with "pauseSettings", but for "pauseGeneral".',
    'objects': objs})
