#!/usr/bin/env python3
"""Prints the benchmark ratios against their peers.

Usage: compare.py CATALOGUE.csv CORE.json
Reads the core benchmark results and times Python's csv module reading the
same catalogue file into a list of rows, in this process.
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
    catalogue, core_json = sys.argv[1], sys.argv[2]
    with open(core_json) as f:
        results = {b["name"]: b for b in json.load(f)["benchmarks"]}

    def ms(name: str) -> float:
        b = results[name]
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        return b["real_time"] * factor

    def throughput(name: str) -> float:
        return results[name]["bytes_per_second"] / 1e6

    print()
    sjis, iconv = throughput("BM_SjisToUtf8"), throughput("BM_IconvSjisToUtf8")
    print(f"SjisToUtf8        {sjis:8.0f} MB/s   iconv {iconv:6.0f} MB/s   ratio {sjis / iconv:5.2f} (target >= 4)")
    load, py = ms("BM_CatalogueLoad"), python_csv_load_ms(catalogue)
    print(f"LoadFromFile      {load:8.1f} ms     Python csv {py:6.1f} ms   ratio {py / load:5.2f} (target >= 4)")
    print(f"SaveToFile        {ms('BM_CatalogueSave'):8.1f} ms")
    memory = results["BM_CatalogueLoadMemory/iterations:1"]["rss_per_file_byte"]
    print(f"Loaded memory     {memory:8.2f} x file size (target <= 2.5)")
    merge, assign = ms("BM_CatalogueMergeStates"), ms("BM_CatalogueAssign")
    print(f"MergeStates       {merge:8.1f} ms     Assign {assign:6.1f} ms   ratio {merge / assign:5.2f} (target <= 3)")
    print(f"Sort by Title     {ms('BM_CatalogueSortByTitle'):8.1f} ms (target < 100)")
    print(f"ParseListingPage  {ms('BM_ParseListingPage') * 1000:8.1f} us per 50-row page")


if __name__ == "__main__":
    main()
