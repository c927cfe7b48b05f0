// The window's language: chosen by the desktop's locale, or by Language= in
// the settings file, as the program starts (a child of this test started
// as the program is, with the locale's variables set); and the flows' words
// in each language, read in the window as the user reads them.

#include "app/flows/flow.h"
#include "app/forms/PlayerForm.h"
#include "app/forms/player_menus.h"
#include "app/forms/player_startup.h"
#include "base/ini_file.h"
#include "base/translations.h"
#include "base/utf8_text.h"
#include "ui/error_report.h"
#include "update/forms/DlDataDlg.h"

#include "support/local_site.h"
#include "support/window_test_support.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <cstring>

using namespace orvel;

namespace {

// The child: starts as the program does (the language first, then the
// window) and prints what it reads: the menu bar's titles, then Qt's own
// Cancel button.
int SayTexts(int argc, char** argv)
{
    // The application object comes before the translations and the form: Qt widgets cannot be
    // built without it, and the form is built after the translations so that its texts are in
    // their language.
    TOrvelApplication app(argc, argv);
    InstallTranslations(FromUtf8(StoredLanguage()));
    TOrvelPlayerForm form;
    // The parent test expects exit code 0, so a form that cannot be created fails there as 3
    // instead of as a puzzling difference in texts.
    if (!form.FormCreate())
        return 3;
    QStringList titles;
    for (const QAction* action : form.menuBar()->actions())
        titles << action->text();
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    // Two lines are the whole protocol with theDesktopOrTheSettingChooses: the titles joined by
    // '|', then the button's text. The parent reads them by position, so anything else printed
    // before them would shift both.
    const QString said = titles.join(QLatin1Char('|')) + QLatin1Char('\n') +
                         buttons.button(QDialogButtonBox::Cancel)->text() + QLatin1Char('\n');
    std::fputs(said.toUtf8().constData(), stdout);
    return 0;
}

// Compared as one string, so the order of the menus and the place of each & mnemonic count as much
// as the words.
const QString EnglishMenus = QStringLiteral("&File|&Data|&Play|&Option|&Help");
const QString JapaneseMenus = QString::fromUtf8("ファイル(&F)|データ(&D)|再生(&P)|オプション(&O)|ヘルプ(&H)");

// The site's Popular genre holds m00003, m00002 and m00001.
const QStringList kSiteRows = {"--genre-rows", "3,0,0,0,0,0,0,0,0,0,0,0"};

} // namespace

// Qt Test runs each test once for every row of the _data slot that bears its name with _data
// added; theLanguageMenuSetsTheNextStart has no such slot and runs once.
class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every row, a failed one included, so that an answer still waiting
    // for its message box is not carried into the next row.
    void cleanup() { CancelPendingAnswers(); }
    void theDesktopOrTheSettingChooses_data();
    void theDesktopOrTheSettingChooses();
    void theLanguageMenuSetsTheNextStart();
    void flowsSpeakTheWindowsLanguage_data();
    void flowsSpeakTheWindowsLanguage();
};

void LanguageTest::theDesktopOrTheSettingChooses_data()
{
    QTest::addColumn<QStringList>("locale"); // NAME=value, the others unset
    QTest::addColumn<QString>("stored");     // Language=; "-": no such line
    QTest::addColumn<bool>("japanese");
    const QStringList ja = {"LANG=ja_JP.UTF-8"};
    QTest::newRow("LANG ja") << ja << "-" << true;
    // An empty string here writes the line "Language=" with no value, while "-" writes no line at
    // all; both leave the choice to the desktop.
    QTest::newRow("LANG ja, Language= empty") << ja << "" << true;
    QTest::newRow("LANG C") << QStringList{"LANG=C"} << "-" << false;
    QTest::newRow("LANG en_US") << QStringList{"LANG=en_US.UTF-8"} << "-" << false;
    QTest::newRow("nothing set") << QStringList{} << "-" << false;
    // The rows from here to LANGUAGE follow the usual order of the locale's variables: LC_ALL
    // overrules LC_MESSAGES, which overrules LANG, and LANGUAGE lists the preferred languages when
    // the locale is not C.
    QTest::newRow("LC_ALL C over LANG ja") << QStringList{"LANG=ja_JP.UTF-8", "LC_ALL=C"} << "-" << false;
    QTest::newRow("LC_ALL ja over LANG C") << QStringList{"LANG=C", "LC_ALL=ja_JP.UTF-8"} << "-" << true;
    QTest::newRow("LC_MESSAGES ja") << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"} << "-" << true;
    QTest::newRow("LANGUAGE ja first") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=ja:en"} << "-" << true;
    QTest::newRow("Language=en over LANG ja") << ja << "en" << false;
    QTest::newRow("Language=ja over LANG C") << QStringList{"LANG=C"} << "ja" << true;
    QTest::newRow("Language=ja over LC_ALL C") << QStringList{"LC_ALL=C", "LANG=C"} << "ja" << true;
    // A value the program does not speak is the desktop's language.
    QTest::newRow("Language=fr, LANG ja") << ja << "fr" << true;
}

void LanguageTest::theDesktopOrTheSettingChooses()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, stored);
    QFETCH(bool, japanese);
    TTestProfile p;
    // For stored "fr" the first section gets the line "Language=fr". The "-" row must leave the
    // key out, since the last check tells a missing key from an empty one.
    WriteBytes(p.Ini(), "[orvelplayer]\nDataDir=" + p.dataDir.toStdString() + "\n" +
                            (stored == "-" ? std::string() : "Language=" + stored.toStdString() + "\n") +
                            "[Muse]\nMusePath=" + p.museExe.toStdString() + "\n");
    // Copied after the profile is made, so whatever the profile puts in the environment reaches
    // the child too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All four are removed first, or a variable of the machine running the test would decide: an
    // inherited LC_ALL would overrule the LANG of a row.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(name);
    // Cuts at the first '=' only: "LANG=ja_JP.UTF-8" gives the name LANG and the value
    // ja_JP.UTF-8.
    for (const QString& setting : locale)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Runs this same executable again; main sees the argument and goes to SayTexts instead of the
    // tests.
    child.start(QCoreApplication::applicationFilePath(), {"--say-texts"});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // value() gives an empty string for a line that is not there, so a child that printed too
    // little fails the comparison instead of reading past the list's end.
    const QStringList said = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    QCOMPARE(said.value(0), japanese ? JapaneseMenus : EnglishMenus);
    // Qt's own buttons speak it too (Debian's qt6-translations-l10n).
    QCOMPARE(said.value(1), japanese ? QString::fromUtf8("キャンセル") : QString("Cancel"));
    // Starting wrote nothing: the setting is as it was.
    const TIniFile ini(p.Ini().toStdString());
    // The default "-" is the table's own mark for no such line, so one comparison covers a missing
    // key, an empty value and a stored word.
    QCOMPARE(QString::fromStdString(ini.ReadString("orvelplayer", "Language", "-")), stored);
}

void LanguageTest::theLanguageMenuSetsTheNextStart()
{
    // The texts compared below are English, so the language is fixed here whatever the desktop's
    // is.
    InstallTranslations(QStringLiteral("en"));
    TTestProfile p;
    p.WriteSettings();
    auto window = StartWindow();
    const auto& items = Seam(window).Menus().LanguageItems;
    // A failed QCOMPARE returns from the test, so the indexes 0 and 2 below are used only when
    // three items exist.
    QCOMPARE(items.size(), std::size_t(3));
    QVERIFY(items[0]->isChecked()); // the desktop's, as nothing is stored
    QCOMPARE(items[2]->text(), QString::fromUtf8("日本語 (&J)"));
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);
    items[2]->trigger();
    QVERIFY(items[2]->isChecked());
    // Saved at once; the window keeps its language until the next start.
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadString("orvelplayer", "Language", ""), std::string("ja"));
    QCOMPARE(window->menuBar()->actions().first()->text(), QString("&File"));
    QCOMPARE(status.last().at(0).toString(), QString("OrvelPlayer speaks the language chosen from its next start."));
    // SayTexts passes this same value to InstallTranslations, which ties the menu's choice to the
    // language of a start.
    QCOMPARE(StoredLanguage(), std::string("ja"));
    items[0]->trigger();
    // Going back to the desktop's language keeps the key with an empty value: with the default
    // "-", a removed key would read as "-" and fail.
    QCOMPARE(TIniFile(p.Ini().toStdString()).ReadString("orvelplayer", "Language", "-"), std::string());
}

void LanguageTest::flowsSpeakTheWindowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("update");  // its status texts, then its detail
    QTest::addColumn<QStringList>("failure"); // a fetch's failure: text, how its reason begins
    QTest::addColumn<QString>("question");    // the batch's
    QTest::addColumn<QString>("ended");       // the batch's end
    // The numbers follow from the site: three pieces are new to an empty catalogue, and with
    // m00003 answered by 404 the batch gets 2 of 3. {site} and %1 stay as marks, because the
    // address and the size are known only during the run.
    QTest::newRow("English") << "en"
                             << QStringList{"Updateing orvel database ...",
                                            "Now processing data. Wait for a while, please.",
                                            "Update Orvel database success.", "3 new pieces, 0 gone"}
                             << QStringList{"Download m00003.lzh !!! FAILED !!!.",
                                            "the site answered 404 Not Found for {site}archives/m00003.lzh"}
                             << "Fetch 3 pieces (%1) that are not on disk yet?"
                             << "Fetched 2 of 3 pieces; 1 failed";
    QTest::newRow("Japanese") << "ja"
                              << QStringList{QString::fromUtf8("Orvel データベースを更新しています..."),
                                             QString::fromUtf8("データを処理しています。しばらくお待ちください"),
                                             QString::fromUtf8("Orvel データベースを更新しました"),
                                             QString::fromUtf8("新着 3 曲、削除 0 曲")}
                              << QStringList{QString::fromUtf8("m00003.lzh のダウンロードに失敗しました"),
                                             QString::fromUtf8(
                                                 "{site}archives/m00003.lzh に対するサイトの応答: 404 Not Found")}
                              << QString::fromUtf8("まだ取得していない 3 曲 (%1) を取得しますか?")
                              << QString::fromUtf8("3 曲中 2 曲を取得しました (失敗 1 曲)");
}

void LanguageTest::flowsSpeakTheWindowsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, update);
    QFETCH(QStringList, failure);
    QFETCH(QString, question);
    QFETCH(QString, ended);
    QCOMPARE(InstallTranslations(language), language);
    // Runs on every way out, also when a check fails and returns early, so the installed language
    // does not outlast the row.
    const auto english = qScopeGuard([] { InstallTranslations(QStringLiteral("en")); });
    TTestProfile p;
    TLocalSite site(kSiteRows + QStringList{"--fault", "m00003.lzh=404"});
    QVERIFY(site.IsRunning());
    // Both addresses lead to the local site, and they must be in the settings before the window
    // starts.
    p.WriteSettings("[Site]\nCatalogueBaseUrl=" + site.BaseUrl() + "\nRankingBaseUrl=" + site.BaseUrl() + "\n");
    auto window = StartWindow();
    QSignalSpy status(window.form.get(), &TOrvelPlayerForm::statusShown);

    Seam(window).Menus().UpdateDatabaseCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QStringList said = Texts(status);
    // Each status carries a text and a detail. The texts of the whole update, in order, plus the
    // last detail make the four strings of the row, so one status too many or too few fails.
    said << status.last().at(1).toString();
    QCOMPARE(said, update);

    // The archive of m00003 is not there: the fetch fails, and says why.
    status.clear();
    // The piece can be selected only because the update above filled the catalogue.
    window->SelectByFileName("m00003.lzh");
    Seam(window).Menus().ForceDownloadCommand->trigger();
    QVERIFY(WaitForIdle(window));
    QCOMPARE(status.last().at(0).toString(), failure[0]);
    const QString reason = status.last().at(1).toString();
    // replace() changes the string it is called on, so it works on a copy of the expected text.
    QCOMPARE(reason, QString(failure[1]).replace("{site}", QString::fromStdString(site.BaseUrl())));

    // The batch asks in the window's language, and ends in it.
    QString asked;
    // Set up before the command is triggered, as the question is modal and waits for its answer.
    // Return presses the box's default button, and the text is kept for the check below.
    AnswerModal([&](QWidget* box) {
        asked = static_cast<QMessageBox*>(box)->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    status.clear();
    Seam(window).Menus().FetchShownPiecesCommand->trigger();
    // Being idle is not enough: before the question appears nothing may be running yet, so the
    // wait also needs the text that the answer recorded.
    QTRY_VERIFY_WITH_TIMEOUT(!Seam(window).Runner().Background() && !Seam(window).Busy() && !asked.isEmpty(), 30000);
    // The size varies, so only its form is checked: the English question splits into "Fetch 3
    // pieces (" and ") that are not on disk yet?", with digits and KB between them. Escaping keeps
    // the parentheses and the question mark literal.
    const QStringList around = question.split("%1");
    const QRegularExpression expected("^" + QRegularExpression::escape(around.value(0)) + "[0-9]+ KB" +
                                      QRegularExpression::escape(around.value(1)) + "$");
    QVERIFY2(expected.match(asked).hasMatch(), qPrintable(asked));
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().at(0).toString(), ended);
}

int main(int argc, char** argv)
{
    // Decided before any application object exists, since SayTexts makes its own and Qt allows one
    // per process; qExec would also refuse the argument as unknown.
    if (argc > 1 && std::strcmp(argv[1], "--say-texts") == 0)
        return SayTexts(argc, argv);
    TOrvelApplication app(argc, argv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"
