#pragma once

#include "app/forms/player_seam.h"
#include "app/forms/catalogue_list.h"
#include "app/forms/file_list_box.h"
#include "app/forms/player_menus.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QDialog;
class QMenu;
class QSignalSpy;
class QWidget;

namespace orvel {
class TDownloadDatabaseDialog;
class TDownloadLzhDialog;
class TSearchDialog;
class TSiteDialog;
class TVersionDialog;
} // namespace orvel

void WriteBytes(const QString& path, const std::string& bytes);
std::string ReadBytes(const QString& path);

// Runs action on the modal dialog once exec() has shown it. A failed check
// inside action returns early, so whatever is still open is then rejected
// rather than leaving the test waiting forever.
void WhenModal(std::function<void(QDialog&)> action);

// Answers the next modal widget that opens (a file dialog, a message box).
void AnswerModal(std::function<void(QWidget*)> answer);
// Offers each modal widget on top to answer until it returns true.
void AnswerModalWhen(std::function<bool(QWidget*)> answer);
// Notes the text of the next message box that opens, and closes it with
// OK; any other modal widget is left alone.
void CloseNextMessageBox(QString& text);
// Drops answers still waiting (a test that failed before its dialog came).
void CancelPendingAnswers();

// One user's configuration and data folders, made for one test; the
// configuration folder is found through XDG_DATA_HOME, as the program does.
struct TTestProfile {
    QTemporaryDir root;
    QString configDir; // ends with "/"
    QString dataDir;   // no final "/"
    QString museExe;

    TTestProfile();
    QString Ini() const { return configDir + QStringLiteral("orvelplayer.ini"); }
    QString Catalogue() const { return configDir + QStringLiteral("orveldatabase.csv"); }
    // Settings that need no dialog at start-up, plus extra lines.
    void WriteSettings(const std::string& extra = {}) const;
    void WriteCatalogue(const std::string& text) const { WriteBytes(Catalogue(), text); }
};

// A catalogue line with the given mark, title, genre, number and file.
std::string CatalogueLine(const std::string& state, const std::string& title, const std::string& genre,
                          const std::string& number, const std::string& file);

// The main window and its dialogs, as the program creates them; the
// catalogue is loaded (the start timer has ticked).
struct TTestWindow {
    std::unique_ptr<orvel::TOrvelPlayerForm> form;
    std::unique_ptr<orvel::TDownloadDatabaseDialog> downloadDatabase;
    std::unique_ptr<orvel::TDownloadLzhDialog> downloadLzh;
    std::unique_ptr<orvel::TSearchDialog> search;
    std::unique_ptr<orvel::TVersionDialog> version;
    std::unique_ptr<orvel::TSiteDialog> site;

    TTestWindow();
    TTestWindow(TTestWindow&&) noexcept;
    ~TTestWindow();
    orvel::TOrvelPlayerForm* operator->() const { return form.get(); }
    orvel::TOrvelPlayerForm& operator*() const { return *form; }
};
TTestWindow StartWindow();
// The shut-down as the program runs it: each form writes its part of the
// settings file, the main window first.
void ShutDown(TTestWindow& window);

// The window's inside, through the seam it offers the tests.
inline orvel::TPlayerFormSeam Seam(const orvel::TOrvelPlayerForm& form)
{
    return orvel::TPlayerFormSeam(const_cast<orvel::TOrvelPlayerForm&>(form));
}
inline orvel::TPlayerFormSeam Seam(orvel::TOrvelPlayerForm* form)
{
    return orvel::TPlayerFormSeam(*form);
}
inline orvel::TPlayerFormSeam Seam(const TTestWindow& window)
{
    return orvel::TPlayerFormSeam(*window.form);
}
inline orvel::TPlayerFormSeam Seam(const std::unique_ptr<orvel::TOrvelPlayerForm>& form)
{
    return orvel::TPlayerFormSeam(*form);
}

// Runs the event loop until no flow runs in the window: true, or false when
// one still runs after timeoutMs.
bool WaitForIdle(const orvel::TOrvelPlayerForm& form, int timeoutMs = 60000);
inline bool WaitForIdle(const TTestWindow& window, int timeoutMs = 60000)
{
    return WaitForIdle(*window.form, timeoutMs);
}

// Once the status line shows text, the user starts every flow there is
// (Ctrl+U, Enter, Ctrl+M and the two force commands) and quits, all from
// the events processed while the line is painted, that is, in the middle of
// the flow that showed the text.
void StartEveryFlowWhenStatusShown(TTestWindow& window, const QString& text);

// Checks a dialog's fixed frame: form name, caption, a size that cannot
// change, and no title-bar button but the close box.
void VerifyFixedDialogFrame(const QDialog& dialog, const QString& name, const QString& caption, QSize size);

// The File of every record, in order.
QStringList Files(const orvel::TOrvelDatabase& db);

// The first argument of each signal a spy caught: the texts the status
// line was given, say.
QStringList Texts(const QSignalSpy& spy);

// Every menu on the bar and every pop-up, with its submenus.
QList<QMenu*> AllMenus(const orvel::TOrvelPlayerForm& form);
// Each item of a menu (or each title of the bar) has an access key (the
// letter after a single "&") no sibling has: what is wrong, else nothing.
QStringList AccessKeyProblems(const QString& where, const QList<QAction*>& actions);
