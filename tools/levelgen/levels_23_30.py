"""Levels 23 to 30.
"""

LEVELS = {}


def solutions():
    """Winning input scripts: {script name: (comment, levelgen.solution.Script)}."""
    return {}
