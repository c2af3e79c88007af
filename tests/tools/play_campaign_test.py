#!/usr/bin/env python3
"""tools/play_campaign.py against a stand-in for the game that reads its command line and answers as
the game does where the campaign could stall: the place is named and the status is 1."""
import os
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]

# The stand-in: level 1's draw screen at 2 s and its win panel at 11 s; what a press on the win panel
# leads to is the case's (FAKE_ANSWER): a stall line with status 3, or nothing at all.
FAKE = textwrap.dedent("""\
    #!/usr/bin/env python3
    import os, sys
    args = sys.argv[1:]
    profile = args[args.index("--profile") + 1]
    if args[0] == "profile":
        if args[1] == "get":
            print(1 if args[2] == "level" else 0)
        sys.exit(0)
    script = open(args[args.index("--script") + 1]).read().split()
    frames = int(args[args.index("--frames") + 1])
    say = lambda t, panels: print(f"sketchmobile: debug: panels at {t:.3f} s in Level 1: {panels}", file=sys.stderr)
    say(2.0, "draw_canvas, coins_canvas")
    if frames / 60 > 11:
        say(11.0, "win_UI_canvas, coins_canvas")
    pressed = [float(script[i - 1]) for i, w in enumerate(script) if w == "down" and float(script[i - 1]) > 11]
    if pressed and os.environ["FAKE_ANSWER"] == "stall" and frames / 60 > pressed[0] + 6:
        print('sketchmobile: error: stalled at 20.00 s: for 6.0 s no press reaches a button; scene "Level 1"', file=sys.stderr)
        sys.exit(3)
    """)


class CampaignStalls(unittest.TestCase):
    def test_the_place_of_a_stall_is_named(self):
        cases = [("stall", 'stalled at 20.00 s: for 6.0 s no press reaches a button; scene "Level 1"'),
                 ("nothing", "Level 1: NO, THANKS on win_UI_canvas: nothing followed within")]
        with tempfile.TemporaryDirectory() as tmp:
            fake = pathlib.Path(tmp) / "game"
            fake.write_text(FAKE)
            fake.chmod(0o755)
            for answer, words in cases:
                with self.subTest(answer):
                    r = subprocess.run([sys.executable, str(ROOT / "tools" / "play_campaign.py"), "--binary", str(fake),
                                        "--segments", "1", "--until", "2", "--quiet"],
                                       capture_output=True, text=True, env=dict(os.environ, FAKE_ANSWER=answer))
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertIn("stalled at level 1", r.stderr)
                    self.assertIn(words, r.stderr)


if __name__ == "__main__":
    unittest.main()
