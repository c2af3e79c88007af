"""Pieces of the level generator that tools/make_levels.py imports."""
