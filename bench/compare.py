#!/usr/bin/env python3
"""Prints the benchmark figures and their ratios against their peers.

Usage: compare.py CATALOGUE.csv CORE.json GUI.json
Also times Python's csv module reading the same catalogue file into a list
of rows, in this process.
"""

import csv
import json
import sys
import time


def python_csv_load_ms(path: str, runs: int = 5) -> float:
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        best = min(best, time.perf_counter() - start)
    assert len(rows) > 0
    return best * 1000


def main() -> None:
    catalogue = sys.argv[1]
    results = {}
    for path in sys.argv[2:]:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                # With repetitions, the median stands for the benchmark.
                if b.get("aggregate_name") in (None, "median"):
                    results[b.get("run_name", b["name"])] = b

    def ms(name: str) -> float:
        b = results[name]
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        return b["real_time"] * factor

    def throughput(name: str) -> float:
        return results[name]["bytes_per_second"] / 1e6

    print()
    sjis, iconv = throughput("BM_SjisToUtf8"), throughput("BM_IconvSjisToUtf8")
    print(f"SjisToUtf8          {sjis:8.0f} MB/s   iconv {iconv:7.0f} MB/s   ratio {sjis / iconv:5.2f} (target >= 4)")
    load, py = ms("BM_CatalogueLoad"), python_csv_load_ms(catalogue)
    print(f"LoadFromFile 100k   {load:8.1f} ms     Python csv {py:6.1f} ms  ratio {py / load:5.2f} (target >= 4)")
    print(f"SaveToFile 100k     {ms('BM_CatalogueSave'):8.1f} ms")
    memory = results["BM_CatalogueLoadMemory/iterations:1"]["rss_per_file_byte"]
    print(f"Loaded memory       {memory:8.2f} x file size (target <= 2.5)")
    merge, assign = ms("BM_CatalogueMergeStates"), ms("BM_CatalogueAssign")
    print(f"MergeStates 100k    {merge:8.1f} ms     Assign {assign:6.1f} ms      ratio {merge / assign:5.2f} (target <= 3)")
    print(f"Sort by Title 100k  {ms('BM_CatalogueSortByTitle'):8.1f} ms (target < 100)")
    print(f"ParseListingPage    {ms('BM_ParseListingPage') * 1000:8.1f} us per 50-row page")
    ours, tar = ms("BM_ExtractArchive/real_time"), ms("BM_BsdtarExtract/real_time")
    print(f"ExtractArchive 20MB {ours:8.1f} ms     bsdtar {tar:6.1f} ms      speed ratio {tar / ours:5.2f} (target >= 0.9)")
    for delayed, label in ((1, "20 ms a page"), (0, "no delay")):
        update = ms(f"BM_UpdateFromSite/delayed:{delayed}/real_time")
        curl = ms(f"BM_CurlSameListingUrls/delayed:{delayed}/real_time")
        print(f"Update 120 pages    {update:8.1f} ms     curl {curl:8.1f} ms    time ratio {update / curl:5.2f}"
              f" ({label}{'; target <= 1.15' if delayed else ''})")
    fetch, curl = ms("BM_FetchArchive/real_time"), ms("BM_CurlArchive/real_time")
    print(f"Fetch 20MB archive  {fetch:8.1f} ms     curl {curl:8.1f} ms    time ratio {fetch / curl:5.2f} (target <= 1.2)")
    print(f"Start-up to list    {ms('BM_StartupToFirstPaintedList/1'):8.1f} ms with 100k records, "
          f"{ms('BM_StartupToFirstPaintedList/0'):6.1f} ms with 1k")
    for large in (0, 1):
        top = ms(f"BM_PaintOneScreenOfRows/large:{large}/bottom:0") * 1000
        bottom = ms(f"BM_PaintOneScreenOfRows/large:{large}/bottom:1") * 1000
        print(f"Paint one screen    {top:8.0f} us top  {bottom:8.0f} us bottom  ({'100k' if large else '1k'} records)")


if __name__ == "__main__":
    main()
