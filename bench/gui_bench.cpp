// Start-up to the first painted list, and the cost of painting one screen of
// rows at the top and at the bottom of the list, with the catalogues named
// by $ORVEL_BENCH_CATALOGUE (large) and $ORVEL_BENCH_SMALL_CATALOGUE; the
// time from selecting a row to its file's text painted in the pane, and
// from a keystroke in the filter field to the list painted.

#include "app/forms/player_seam.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/player_menus.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace orvel;

namespace {

TPlayerFormSeam Seam(const std::unique_ptr<TOrvelPlayerForm>& form)
{
    return TPlayerFormSeam(*form);
}

const char* CatalogueFor(int which)
{
    return std::getenv(which == 0 ? "ORVEL_BENCH_SMALL_CATALOGUE" : "ORVEL_BENCH_CATALOGUE");
}

// A profile whose settings point at a data directory and a stub Muse, with
// the catalogue file in place, so the window starts without any dialog.
struct Profile {
    QTemporaryDir root;
    explicit Profile(const char* catalogue)
    {
        const QString xdg = root.filePath("xdg");
        qputenv("XDG_DATA_HOME", xdg.toUtf8());
        const QString config = xdg + "/" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QDir().mkpath(config);
        QDir().mkpath(root.filePath("data"));
        std::ofstream(root.filePath("muse.exe").toStdString()) << "stub";
        std::ofstream(config.toStdString() + "/orvelplayer.ini")
            << "[orvelplayer]\nDataDir=" << root.filePath("data").toStdString()
            << "\n[Muse]\nMusePath=" << root.filePath("muse.exe").toStdString() << "\n";
        QFile::copy(catalogue, config + "/orveldatabase.csv");
    }
};

// The window as the program starts it (settings, data directory), with its
// catalogue loaded and painted; a benchmark whose catalogue did not load
// fails rather than timing an empty list.
std::unique_ptr<TOrvelPlayerForm> StartedForm(benchmark::State& state)
{
    auto form = std::make_unique<TOrvelPlayerForm>();
    if (!form->FormCreate())
        state.SkipWithError("the window's start-up was cancelled");
    form->show();
    // The 100 ms start delay is a fixed wait, not work: run its tick now.
    Seam(form).StartTimer()->stop();
    Seam(form).LoadDatabase();
    Seam(form).List()->viewport()->repaint();
    if (form->Catalogue().MasterDatabase().Count() == 0)
        state.SkipWithError("the catalogue did not load");
    return form;
}

void BM_StartupToFirstPaintedList(benchmark::State& state)
{
    const char* catalogue = CatalogueFor(static_cast<int>(state.range(0)));
    if (!catalogue) {
        state.SkipWithError("set ORVEL_BENCH_CATALOGUE and ORVEL_BENCH_SMALL_CATALOGUE (bench/run does)");
        return;
    }
    Profile profile(catalogue);
    int rows = 0;
    for (auto _ : state) {
        auto form = StartedForm(state);
        rows = form->Catalogue().DisplayDatabase().Count();
        state.PauseTiming();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_StartupToFirstPaintedList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: which catalogue; arg 1: 0 paints the top screen, 1 the bottom one.
void BM_PaintOneScreenOfRows(benchmark::State& state)
{
    const char* catalogue = CatalogueFor(static_cast<int>(state.range(0)));
    if (!catalogue) {
        state.SkipWithError("set ORVEL_BENCH_CATALOGUE and ORVEL_BENCH_SMALL_CATALOGUE (bench/run does)");
        return;
    }
    Profile profile(catalogue);
    auto form = StartedForm(state);
    if (state.range(1) == 1)
        Seam(form).List()->scrollToBottom();
    else
        Seam(form).List()->scrollToTop();
    QCoreApplication::processEvents();
    for (auto _ : state)
        Seam(form).List()->viewport()->repaint();
    state.counters["rows"] = form->Catalogue().DisplayDatabase().Count();
}
BENCHMARK(BM_PaintOneScreenOfRows)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"large", "bottom"})
    ->Unit(benchmark::kMicrosecond);

// Arg: the file the piece's folder holds. Each must show within 100 ms.
void BM_SelectRowUntilItsTextIsPainted(benchmark::State& state)
{
    static const char* const names[] = {"readme", "one 2 MiB line", "2 MiB of line ends", "2 MiB of short lines",
                                        "512 KiB line of A"};
    std::string text;
    switch (state.range(0)) {
    case 0:
        for (int i = 0; i < 60; ++i)
            text += "A piece of music, its author, and how to play it.\r\n";
        break;
    case 1: text.assign(2 << 20, 'D'); break;
    case 2: text.assign(2 << 20, '\n'); break;
    case 3:
        while (text.size() < (2u << 20))
            text += std::string(60, 'a') + "\r\n";
        break;
    default: text.assign(512 << 10, 'A'); break;
    }
    QTemporaryDir catalogueDir;
    const QString catalogue = catalogueDir.filePath("orveldatabase.csv");
    std::ofstream(catalogue.toStdString(), std::ios::binary)
        << ",,Piece,Game,Anna,2008/01/02,\"  1:23\",\" 4\",\"  12,345\",\"   1\",piece.lzh\r\n";
    Profile profile(catalogue.toUtf8().constData());
    QDir().mkpath(profile.root.filePath("data/mus/piece"));
    std::ofstream(profile.root.filePath("data/mus/piece/readme.txt").toStdString(), std::ios::binary) << text;
    auto form = StartedForm(state);
    for (auto _ : state) {
        // Selecting the row reads its folder and its first file again.
        form->SelectByFileName("piece.lzh");
        Seam(form).Memo()->viewport()->repaint();
    }
    state.SetLabel(names[state.range(0)]);
    state.counters["shown_chars"] = static_cast<double>(Seam(form).Memo()->toPlainText().size());
}
BENCHMARK(BM_SelectRowUntilItsTextIsPainted)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// One keystroke in the filter field, from the field's text before to after,
// until the list is painted, at 100k rows. Arg: the case. Each must take
// under 30 ms.
void BM_FilterKeystroke(benchmark::State& state)
{
    struct Keystroke {
        const char* label;
        const char* before;
        const char* after;
    };
    static const Keystroke cases[] = {
        {"first letter: most rows found", "", "o"},
        {"last letter: every row found", ".lz", ".lzh"},
        {"last letter: few rows found",
         "\xE7\xAC\xAC"
         "9",
         "\xE7\xAC\xAC"
         "9\xE7\x95\xAA"}, // 第9 -> 第9番
        {"backspace: every row back", "o", ""},
    };
    const char* catalogue = CatalogueFor(1);
    if (!catalogue) {
        state.SkipWithError("set ORVEL_BENCH_CATALOGUE (bench/run does)");
        return;
    }
    const Keystroke& k = cases[state.range(0)];
    Profile profile(catalogue);
    auto form = StartedForm(state);
    QLineEdit* filter = Seam(form).Filter();
    for (auto _ : state) {
        state.PauseTiming();
        filter->setText(QString::fromUtf8(k.before));
        state.ResumeTiming();
        filter->setText(QString::fromUtf8(k.after));
        Seam(form).List()->viewport()->repaint();
    }
    state.SetLabel(k.label);
    state.counters["rows_found"] = form->Catalogue().DisplayDatabase().Count();
}
BENCHMARK(BM_FilterKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
