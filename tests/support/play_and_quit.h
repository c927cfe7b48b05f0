#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The program quitting while Muse plays. A test runs its own executable
// again as the program: the window and dialogs as main() makes them, the
// event loop until the window closes, the forms' shut-down, and the end of
// the process. The user's part is done in there: once the catalogue is
// shown, the score is selected in the file list and played; once the
// player has written enough lines to its count file, the program quits as
// Quit (Ctrl+Q) does.
struct TPlayAndQuit {
    QString score;   // the score to select and play
    QString counter; // the file the player appends a line to as it plays
    int lines = 3;   // how many lines it holds when the program quits
    // A file the program holds open, without close-on-exec, while it plays:
    // a descriptor of its own that must not live on in the player. Empty:
    // none.
    QString heldOpen;
    int waitMs = 200000; // how long the program waits for the lines at most
};

struct TPlayAndQuitRun {
    bool ended = false; // the program ended within the time given
    int exitCode = -1;  // 3: it quit without the lines written
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QStringList statuses; // the status lines the window showed, in order
    QString errors;       // what the program wrote to its error output
};

// Runs the program as above and waits up to timeoutMs for it to end. The
// environment is this process's.
TPlayAndQuitRun RunPlayAndQuit(const TPlayAndQuit& play, int timeoutMs);

// For the test class's initMain(): in the program RunPlayAndQuit starts,
// runs it and ends the process with its exit code; elsewhere returns at once.
void PlayAndQuitWhenAsked();

// The lines in a file; 0 when there is none.
int LineCount(const QString& path);

// The player still writes to counter once the program is gone: 5 more
// lines in the next 2.5 s (it writes one every 200 ms). Empty when it
// does, else what it did.
QString PlaysOn(const QString& counter);
