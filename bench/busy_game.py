#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The busy game of the headless benchmarks: both buttons held all the time, the pointer sweeping
over the whole band from one point to the next, and a helicopter that lives through 20,000 frames.

The sweep's points come from a fixed generator; DETOURS lists the segments where the first point
it offers leads into a collision, with the try that does not. `--search` finds that list again
by playing the game (needed only after a change of the game's rules):

    bench/busy_game.py --search build-release/vrtulnik
    bench/busy_game.py --write busy.script
"""
import argparse
import json
import pathlib
import random
import subprocess
import sys
import tempfile

SEED = 7
FRAMES = 20000
FRAME_MS = 275          # five pauses of 55 ms
STEP_MS = 55           # one move every pause
SEGMENT_FRAMES = 12    # the pointer reaches its next point after this many frames
SEGMENTS = FRAMES // SEGMENT_FRAMES + 1

# segment -> the try of the generator that the helicopter survives (found by --search).
DETOURS = {
    2: 1, 5: 1, 7: 1, 9: 3, 10: 1, 15: 1, 17: 1, 24: 1, 29: 1, 30: 1, 35: 1, 39: 1, 46: 1, 57: 2, 58: 2, 61:
    2, 64: 1, 75: 1, 76: 1, 77: 1, 78: 1, 86: 1, 87: 1, 91: 1, 93: 2, 101: 1, 110: 2, 116: 1, 125: 1, 127:
    1, 128: 1, 132: 1, 140: 1, 150: 1, 158: 1, 163: 1, 168: 1, 177: 3, 183: 2, 184: 1, 188: 1, 190: 2, 192:
    2, 200: 1, 201: 1, 213: 1, 220: 2, 223: 1, 242: 1, 243: 6, 248: 1, 258: 1, 259: 1, 264: 2, 265: 1, 266:
    1, 267: 3, 269: 1, 271: 1, 280: 1, 285: 1, 287: 3, 289: 1, 298: 5, 300: 2, 304: 1, 312: 2, 313: 1, 317:
    2, 319: 4, 320: 1, 322: 1, 323: 2, 324: 1, 330: 2, 334: 2, 347: 1, 352: 1, 354: 1, 356: 2, 357: 1, 363:
    1, 367: 1, 370: 1, 372: 1, 376: 1, 393: 1, 397: 2, 398: 1, 406: 1, 413: 1, 414: 1, 422: 1, 423: 2, 426:
    1, 427: 1, 428: 1, 431: 1, 434: 4, 437: 1, 440: 1, 447: 1, 448: 1, 456: 1, 461: 4, 464: 2, 465: 1, 466:
    1, 471: 1, 479: 1, 482: 1, 485: 1, 491: 2, 492: 1, 493: 1, 513: 4, 525: 1, 528: 1, 531: 1, 533: 1, 536:
    1, 540: 1, 543: 1, 556: 1, 557: 3, 558: 2, 571: 2, 578: 1, 580: 2, 581: 1, 585: 2, 586: 1, 599: 1, 600:
    1, 601: 1, 603: 1, 605: 1, 607: 1, 608: 1, 615: 1, 616: 1, 617: 2, 619: 1, 620: 1, 628: 1, 632: 1, 643:
    1, 647: 1, 656: 1, 661: 1, 668: 1, 669: 4, 673: 1, 677: 1, 678: 1, 692: 1, 698: 4, 699: 1, 700: 1, 701:
    1, 703: 4, 708: 1, 710: 1, 711: 1, 712: 1, 713: 3, 716: 1, 723: 1, 727: 1, 730: 1, 737: 1, 738: 1, 743:
    1, 749: 1, 755: 1, 759: 1, 761: 2, 762: 1, 770: 1, 771: 1, 772: 1, 778: 2, 779: 4, 782: 1, 783: 4, 784:
    1, 786: 2, 787: 1, 797: 1, 798: 1, 800: 1, 806: 2, 820: 1, 834: 2, 854: 1, 860: 3, 862: 1, 869: 1, 874:
    1, 889: 1, 903: 1, 904: 1, 905: 2, 910: 1, 911: 2, 913: 1, 918: 2, 922: 2, 927: 1, 929: 1, 934: 1, 935:
    1, 948: 1, 949: 1, 953: 2, 958: 1, 959: 2, 962: 1, 964: 1, 965: 1, 966: 3, 967: 6, 968: 1, 969: 1, 971:
    1, 978: 1, 982: 1, 984: 2, 991: 2, 997: 4, 998: 2, 1002: 1, 1004: 1, 1020: 2, 1023: 2, 1024: 2, 1026: 1,
    1030: 1, 1033: 2, 1036: 1, 1038: 2, 1039: 1, 1041: 2, 1042: 1, 1046: 1, 1047: 2, 1055: 1, 1061: 1, 1062:
    3, 1070: 1, 1073: 1, 1080: 1, 1085: 1, 1087: 2, 1089: 3, 1090: 1, 1091: 1, 1095: 2, 1100: 1, 1101: 2,
    1102: 3, 1104: 4, 1110: 1, 1114: 2, 1115: 2, 1124: 1, 1126: 1, 1128: 1, 1130: 1, 1140: 2, 1142: 6, 1153:
    2, 1155: 2, 1158: 1, 1161: 1, 1162: 1, 1163: 1, 1170: 3, 1172: 1, 1180: 1, 1191: 1, 1196: 2, 1199: 1,
    1201: 2, 1203: 1, 1213: 1, 1214: 2, 1216: 2, 1217: 1, 1218: 1, 1219: 4, 1224: 1, 1226: 2, 1227: 1, 1234:
    2, 1236: 1, 1244: 1, 1250: 1, 1252: 1, 1259: 1, 1275: 1, 1281: 1, 1282: 1, 1284: 1, 1286: 1, 1287: 2,
    1298: 2, 1310: 1, 1311: 1, 1320: 1, 1322: 1, 1324: 2, 1340: 3, 1346: 1, 1347: 1, 1348: 1, 1349: 2, 1358:
    1, 1361: 1, 1369: 2, 1376: 1, 1387: 2, 1394: 1, 1403: 1, 1404: 1, 1408: 1, 1414: 2, 1417: 1, 1431: 2,
    1432: 1, 1433: 1, 1435: 1, 1440: 1, 1443: 2, 1445: 1, 1446: 2, 1456: 1, 1461: 1, 1464: 1, 1467: 1, 1471:
    1, 1478: 2, 1491: 5, 1493: 3, 1494: 2, 1499: 1, 1505: 1, 1513: 1, 1515: 1, 1517: 1, 1521: 2, 1525: 1,
    1527: 1, 1541: 3, 1550: 1, 1553: 2, 1557: 1, 1570: 1, 1576: 1, 1581: 1, 1585: 2, 1587: 2, 1592: 1, 1593:
    1, 1596: 2, 1614: 1, 1616: 3, 1628: 2, 1634: 1, 1636: 1, 1637: 2, 1642: 2, 1643: 1, 1644: 1, 1649: 2,
    1651: 1, 1658: 1, 1659: 2, 1662: 2,
}


def point(segment, attempt):
    rng = random.Random(segment * 1_000_003 + attempt * 7919 + 12345)
    return rng.randrange(20, 620), rng.randrange(59, 345)


def events(detours, segments=SEGMENTS):
    out = [(0, "down left"), (5, "down right")]
    x, y = 320, 239
    t = 10
    seg_ms = SEGMENT_FRAMES * FRAME_MS
    for s in range(segments):
        tx, ty = point(s, detours.get(s, 0))
        steps = seg_ms // STEP_MS
        for i in range(1, steps + 1):
            out.append((t, f"move {x + (tx - x) * i // steps} {y + (ty - y) * i // steps}"))
            t += STEP_MS
        x, y = tx, ty
    return out


def script_text(detours):
    lines = ["# both buttons held, the pointer sweeping over the band; the helicopter survives",
             f"seed {SEED}", "adapter vga"]
    lines += [f"{t} {e}" for t, e in events(detours)]
    return "\n".join(lines) + "\n"


def first_loss(binary, text, frames):
    """The first frame after which a helicopter is gone, or None."""
    with tempfile.TemporaryDirectory() as tmp:
        script = pathlib.Path(tmp, "busy.script")
        trace = pathlib.Path(tmp, "busy.jsonl")
        script.write_text(text)
        subprocess.run([binary, "--headless", "--script", str(script), "--frames", str(frames),
                        "--trace", str(trace)], check=True, stdout=subprocess.DEVNULL)
        for line in trace.open():
            if '"frame"' not in line[:20]:
                continue
            r = json.loads(line)
            if len(r["Helicopters"]) < 3:
                return r["frame"]
    return None


def search(binary):
    detours = {}
    tries = 0
    while True:
        lost = first_loss(binary, script_text(detours), FRAMES)
        tries += 1
        if lost is None:
            break
        s = max(0, (lost - 1) // SEGMENT_FRAMES)
        # Retry the segment of the loss, then the one before it when it cannot be saved.
        if detours.get(s, 0) >= 6 and s > 0:
            detours.pop(s, None)
            s -= 1
        detours[s] = detours.get(s, 0) + 1
        print(f"try {tries}: lost at frame {lost}; segment {s} try {detours[s]}", file=sys.stderr)
    print(f"{tries} runs", file=sys.stderr)
    return {k: v for k, v in sorted(detours.items()) if v}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--write", metavar="FILE", help="write the script")
    p.add_argument("--search", metavar="BINARY", help="find the detours again with this build")
    a = p.parse_args()
    if a.search:
        print("DETOURS = " + json.dumps(search(a.search)).replace('"', ""))
    if a.write:
        pathlib.Path(a.write).write_text(script_text(DETOURS))


if __name__ == "__main__":
    main()
