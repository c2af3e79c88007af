"""Levels 15 to 22.
"""

LEVELS = {}


def solutions():
    """Winning input scripts: {script name: (comment, levelgen.solution.Script)}."""
    return {}
