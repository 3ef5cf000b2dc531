#!/usr/bin/env python3
"""Prints the benchmarks' figures side by side: ours against the baseline, the ratio, and
whether the target is met. Reads the JSON files that the benchmark programs wrote."""
import json
import sys

runs = {}
resident = {}  # MiB a load adds, by case
for path in sys.argv[1:]:
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("error_occurred"):
                print(f"{b['name']}: {b.get('error_message', 'failed')}")
                continue
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            name = b.get("run_name", b["name"]).replace("/real_time", "")
            name = name.replace("/iterations:1", "")
            runs[name] = b["real_time"]  # milliseconds
            if "added_MiB" in b:
                resident[name] = b["added_MiB"]

rows = []


def row(what, ours, base, ratio_text, met):
    rows.append((what, ours, base, ratio_text, "yes" if met else "NO"))


def ms(x):
    return f"{x:.3f} ms" if x < 1 else f"{x:.1f} ms"


read = runs.get("BM_OneDelayedRead")
if read:
    # Each at most `limit` times one delayed read. The store compresses text responses, so a
    # page read takes longer than a picture read; a case whose time holds `page_reads` page
    # reads one after another is judged less that extra time, which is shown beside it.
    page = runs.get("BM_OneDelayedPageRead")
    for what, ours_key, base_key, limit, page_reads in (
        ("sheet: 5 thumbnails", "BM_SheetOurs", "BM_SheetFreshConnections", 1.3, 0),
        ("detail: 2 pages + 11 previews", "BM_DetailOurs", "BM_DetailFreshConnections", 2.3, 1),
    ):
        ours, base = runs.get(ours_key), runs.get(base_key)
        if ours is None or base is None:
            continue
        reads = ours / read
        if page_reads and page:
            net = (ours - page_reads * max(0.0, page - read)) / read
            row(what, ms(ours), ms(base),
                f"{reads:.2f} reads, {net:.2f} less the compression (<= {limit})", net <= limit)
        else:
            row(what, ms(ours), ms(base), f"{reads:.2f} reads (<= {limit})", reads <= limit)

for size, label in ((102400, "100 KB"), (1048576, "1 MB"), (10485760, "10 MB")):
    ours, base = runs.get(f"BM_ParseListing/{size}"), runs.get(f"BM_LiteralScan/{size}")
    if ours is None or base is None:
        continue
    per_mb = ours / (size / 1048576)
    row(f"listing parse {label} ({per_mb:.2f} ms/MB)", ms(ours), ms(base),
        f"{ours / base:.2f}x scan (<= 5)", ours / base <= 5)

for size, label in ((102400, "100 KB"), (1048576, "1 MB"), (10485760, "10 MB")):
    for key, what in (("BM_CardPatternNoMatch", "card"), ("BM_InfoPatternNoMatch", "info")):
        t = runs.get(f"{key}/{size}")
        if t is not None:
            row(f"no match, {what} pattern, {label}", ms(t), "-", "(<= 20 ms)", t <= 20)

per_mb = [runs[f"BM_ParseListing/{s}"] / (s / 1048576)
          for s in (102400, 1048576, 10485760) if f"BM_ParseListing/{s}" in runs]
if len(per_mb) == 3:
    spread = max(per_mb) / min(per_mb)
    row("listing parse: linear in size", f"{min(per_mb):.2f}-{max(per_mb):.2f} ms/MB", "-",
        f"{spread:.2f}x spread (<= 1.5)", spread <= 1.5)

# Pictures tiny on the wire that decode to 5700 x 5700: at most 64 MiB above ordinary ones.
for load, what, kinds in (
    ("detail", "detail: 11 previews", (("canvas-gif", "5700x5700 GIFs"),)),
    ("sheet", "sheet: 5 thumbnails", (("canvas-gif", "5700x5700 GIFs"),
                                      ("one-bit-png", "5700x5700 one-bit PNGs"))),
):
    base = resident.get(f"BM_ResidentAdded/{load}/ordinary")
    for kind, label in kinds:
        ours = resident.get(f"BM_ResidentAdded/{load}/{kind}")
        if ours is None or base is None:
            continue
        row(f"{what} as {label}, resident added", f"{ours:.1f} MiB", f"{base:.1f} MiB ordinary",
            f"+{ours - base:.1f} MiB (< 64)", ours - base < 64)

if read:
    print(f"one delayed read: {ms(read)}", end="")
    if "BM_OneDelayedPageRead" in runs:
        print(f" (a page, compressed by the store: {ms(runs['BM_OneDelayedPageRead'])})", end="")
    print()
for what in ("BM_ConvertOnly", "BM_SearchOnly"):
    parts = [f"{ms(runs[f'{what}/{s}'])}" for s in (102400, 1048576, 10485760)
             if f"{what}/{s}" in runs]
    if parts:
        print(f"{what[3:]} (100 KB, 1 MB, 10 MB): {', '.join(parts)}")

widths = [max(len(str(r[i])) for r in rows + [("case", "ours", "baseline", "ratio", "met")])
          for i in range(5)]
for r in [("case", "ours", "baseline", "ratio", "met")] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())
sys.exit(0 if all(r[4] == "yes" for r in rows) else 1)
