#include "app/flows/extract_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "base/utf8_text.h"
#include "fetch/unlha_archive.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

TExtractFlow::TExtractFlow(TFlowWindow& window, TCatalogueState& state) : window_(window), state_(state) {}

void TExtractFlow::Run(const std::string& file)
{
    if (file.empty() || !state_.HasArchive(file))
        return;
    const QString folder = state_.MusicFolderFor(file);
    const bool safeFolder = folder != QStringLiteral(".");
    if (safeFolder && !QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    if (!safeFolder || !ExtractArchive(state_.ArchivePath(file).toStdString(), folder.toStdString()))
        window_.ShowStatus(QStringLiteral("Extract %1 !!! FAILED !!!.").arg(FromUtf8(file)));
    // The piece's folder is shown with its row selected, also when the user
    // moved to another row meanwhile: the pane always shows the selected
    // row's folder, and this is the piece the user asked for.
    if (window_.SelectedFileName() != file && state_.Display().Find(File, file) >= 0)
        window_.SelectByFileName(file);
    else
        window_.ShowFolder(folder);
}

} // namespace orvel
