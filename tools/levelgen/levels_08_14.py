"""Levels 8 to 14.
"""

LEVELS = {}


def solutions():
    """Winning input scripts: {script name: (comment, levelgen.solution.Script)}."""
    return {}
