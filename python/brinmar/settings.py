# SPDX-License-Identifier: GPL-3.0-or-later
"""The settings of brinmar.process as the words of ``brinmar-process process``.

The names are that command's long options with underscores for dashes
(``temperature_correction=True`` is ``--temperature-correction``); the
defaults and checks are the command's own, since the core parses the words
with the command's own parser.
"""

import os

from . import _brinmar

_flags = dict(_brinmar._setting_names())


def names():
    """Every setting process takes, with whether it is a switch."""
    return dict(_flags)


def _text(value):
    if isinstance(value, float):
        # The shortest text that reads back as the same number.
        return repr(value)
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    return str(value)


def words(settings):
    """``settings`` as command-line words; TypeError for an unknown name."""
    out = []
    for name, value in settings.items():
        if name not in _flags:
            raise TypeError(f"process() got an unexpected keyword argument '{name}'")
        option = "--" + name.replace("_", "-")
        if _flags[name]:
            if not isinstance(value, bool):
                raise TypeError(f"{name} is a switch: True or False, not {value!r}")
            if value:
                out.append(option)
        elif value is None:
            continue
        elif isinstance(value, (list, tuple)):
            out += [option, ",".join(_text(v) for v in value)]
        else:
            out += [option, _text(value)]
    return out
