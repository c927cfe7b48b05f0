#!/usr/bin/env python3
"""Prints the benchmark figures and their ratios against their peers.

Usage: compare.py CATALOGUE.csv CORE.json GUI.json
Also times Python's csv module reading the same catalogue file into a list
of rows, in this process. A run filtered to some benchmarks prints the lines
it has the figures for.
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
            text = f.read()
        if not text.strip():  # a filter left that executable nothing to run
            continue
        for b in json.loads(text)["benchmarks"]:
            # With repetitions, the median stands for the benchmark.
            if b.get("aggregate_name") in (None, "median"):
                results[b.get("run_name", b["name"])] = b

    def ms(name: str) -> float:
        b = results[name]
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        return b["real_time"] * factor

    def throughput(name: str) -> float:
        return results[name]["bytes_per_second"] / 1e6

    def show(line) -> None:
        try:
            print(line())
        except KeyError:  # a filtered run did not measure it
            pass

    print()
    show(lambda: "SjisToUtf8          {:8.0f} MB/s   iconv {:7.0f} MB/s   ratio {:5.2f} (target >= 4)".format(
        throughput("BM_SjisToUtf8"), throughput("BM_IconvSjisToUtf8"),
        throughput("BM_SjisToUtf8") / throughput("BM_IconvSjisToUtf8")))

    def load_line() -> str:
        load, py = ms("BM_CatalogueLoad"), python_csv_load_ms(catalogue)
        return f"LoadFromFile 100k   {load:8.1f} ms     Python csv {py:6.1f} ms  ratio {py / load:5.2f} (target >= 4)"
    show(load_line)
    show(lambda: f"SaveToFile 100k     {ms('BM_CatalogueSave'):8.1f} ms")
    show(lambda: "Loaded memory       {:8.2f} x file size (target <= 2.5)".format(
        results["BM_CatalogueLoadMemory/iterations:1"]["rss_per_file_byte"]))

    def merge_line() -> str:
        merge, assign = ms("BM_CatalogueMergeStates"), ms("BM_CatalogueAssign")
        return f"MergeStates 100k    {merge:8.1f} ms     Assign {assign:6.1f} ms      ratio {merge / assign:5.2f} (target <= 3)"
    show(merge_line)
    show(lambda: f"Sort by Title 100k  {ms('BM_CatalogueSortByTitle'):8.1f} ms (target < 100)")
    show(lambda: f"ParseListingPage    {ms('BM_ParseListingPage') * 1000:8.1f} us per 50-row page")

    def extract_line() -> str:
        ours, tar = ms("BM_ExtractArchive/0/real_time"), ms("BM_BsdtarExtract/real_time")
        return f"ExtractArchive 20MB {ours:8.1f} ms     bsdtar {tar:6.1f} ms      speed ratio {tar / ours:5.2f} (target >= 0.9)"
    show(extract_line)

    def lh1_line() -> str:
        ours, lhasa = ms("BM_ExtractArchive/1/real_time"), ms("BM_LhasaExtract/real_time")
        return f"Extract -lh1- 2MB   {ours:8.1f} ms     lhasa  {lhasa:6.1f} ms      speed ratio {lhasa / ours:5.2f} (report)"
    show(lh1_line)
    show(lambda: f"Extract a 20 KB piece {ms('BM_ExtractArchive/2/real_time'):6.2f} ms (report)")
    show(lambda: "Refuse the 23 KB archive announcing 4.7 GB {:6.2f} ms, nothing written (target < 50)".format(
        ms("BM_RefuseArchiveThatAnnouncesTooMuch/real_time")))
    show(lambda: "Cancel inside a 200 MiB member {:6.1f} ms (-lh5- libarchive), {:6.1f} ms (-lh5- liblhasa), "
         "{:6.1f} ms (stored) until nothing is left (report)".format(
             *(ms(f"BM_CancelTakesEffect/{k}/manual_time") for k in range(3))))
    show(lambda: "Window's worst delay while 200 MiB are extracted {:5.1f} ms, saved {:5.1f} ms (target < 50)".format(
        results["BM_ExtractOffTheWindowThread/iterations:3/real_time"]["worst_delay_ms"],
        results["BM_SaveOffTheWindowThread/iterations:3/real_time"]["worst_delay_ms"]))

    def counter(name: str, key: str) -> float:
        return results[name][key]

    def update_line(delayed: int, large: int) -> str:
        args = f"delayed:{delayed}/large:{large}/real_time"
        ours, curl = f"BM_UpdateFromSite/{args}", f"BM_CurlSameListingUrls/{args}"
        targets = {(1, 0): "target <= 1.05", (1, 1): "target <= 1.03", (0, 0): "report", (0, 1): "target <= 1.5"}
        return ("Update {:>7,} rec {:8} {:8.1f} ms (CPU {:6.1f} ms, {:5.2f} us/rec)  curl {:8.1f} ms (CPU {:6.1f} ms)"
                "  time ratio {:5.2f} ({})").format(
            int(counter(ours, "records")), "20 ms" if delayed else "no delay", ms(ours), counter(ours, "cpu_ms"),
            counter(ours, "cpu_us_per_record"), ms(curl), counter(curl, "cpu_ms"), ms(ours) / ms(curl),
            targets[(delayed, large)])
    for large in (0, 1):
        for delayed in (1, 0):
            show(lambda: update_line(delayed, large))

    def cpu_growth_line() -> str:
        small, large = (counter(f"BM_UpdateFromSite/delayed:0/large:{k}/real_time", "cpu_us_per_record")
                        for k in (0, 1))
        return f"Update CPU a record at 100k / at 6k: {large / small:5.2f} (from the two benchmarks above; report)"
    show(cpu_growth_line)

    def cpu_growth_in_turn_line() -> str:
        name = "BM_UpdateCpuGrowth/iterations:7/real_time"
        return ("Update CPU a record at 100k / at 6k, taken in turn: {:5.2f} ({:4.2f} us against {:4.2f} us; "
                "target <= 1.2)").format(counter(name, "growth"), counter(name, "us_per_record_100k"),
                                          counter(name, "us_per_record_6k"))
    show(cpu_growth_in_turn_line)

    def dialog_line() -> str:
        name = "BM_UpdateInDialog/delayed:0/large:1/manual_time"
        job = ms("BM_UpdateFromSite/delayed:0/large:1/real_time")
        return (f"Update 100k in its dialog {ms(name):8.1f} ms (CPU {counter(name, 'cpu_ms'):6.1f} ms), "
                f"job alone {job:8.1f} ms; the window's worst delay {counter(name, 'worst_delay_ms'):5.1f} ms "
                "(target < 50)")
    show(dialog_line)
    show(lambda: f"After the update 100k {ms('BM_AfterUpdate/manual_time'):8.1f} ms on the window's thread "
         "(merge, count, replace and two saves, restore)")

    def fetch_line() -> str:
        fetch, curl = ms("BM_FetchArchive/real_time"), ms("BM_CurlArchive/real_time")
        return f"Fetch 20MB archive  {fetch:8.1f} ms     curl {curl:8.1f} ms    time ratio {fetch / curl:5.2f} (target <= 1.2)"
    show(fetch_line)

    def batch_line() -> str:
        batch = ms("BM_BatchFetch500/iterations:1/real_time")
        curl = ms("BM_CurlBatchUrls/iterations:1/real_time")
        return (f"Batch of 500 pieces {batch:8.1f} ms     curl {curl:8.1f} ms    time ratio {batch / curl:5.2f} "
                "(1,000 requests at 20 ms; target <= 1.05)")
    show(batch_line)
    show(lambda: "Filter keystroke    " + "  ".join(
        f"{ms(f'BM_FilterKeystroke/{i}'):5.1f}" for i in range(4)) + " ms (most, all, few found, backspace; target < 30)")
    show(lambda: f"Start-up to list    {ms('BM_StartupToFirstPaintedList/1'):8.1f} ms with 100k records, "
         f"{ms('BM_StartupToFirstPaintedList/0'):6.1f} ms with 1k")
    for large in (0, 1):
        show(lambda: "Paint one screen    {:8.0f} us top  {:8.0f} us bottom  ({} records)".format(
            ms(f"BM_PaintOneScreenOfRows/large:{large}/bottom:0") * 1000,
            ms(f"BM_PaintOneScreenOfRows/large:{large}/bottom:1") * 1000, "100k" if large else "1k"))

    def pane_line() -> str:
        times = [ms(f"BM_SelectRowUntilItsTextIsPainted/{k}") for k in range(5)]
        return ("Row to painted text {:8.1f} ms worst (readme {:.1f}, 2 MiB line {:.1f}, 2 MiB of line ends {:.1f}, "
                "2 MiB of lines {:.1f}, 512 KiB line {:.1f}; target < 100)").format(max(times), *times)
    show(pane_line)


if __name__ == "__main__":
    main()
