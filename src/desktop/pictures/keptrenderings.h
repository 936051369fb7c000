#pragma once

#include "placement.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

namespace zb::desktop {

class Rendering;

// Renderings kept on disk, so that a later start reads them rather than
// rendering them again: rendering the room takes longer than the rest of
// the start. They lie in a folder for each version of Qt and of their form,
// since a rendering is only the same with the same rasteriser; the folders
// of other versions are cleared when the first rendering is saved.
//
// They are a cache and never a risk: only regular files of a bounded size
// are read, without following a link or waiting on a pipe; one that is
// damaged, of another size than asked for, or whose tiles do not all unpack
// is refused. A write is whole or leaves nothing, and the clearing follows
// no link. Safe on any thread.
class KeptRenderings {
public:
    // `directory` exists and only this user can write it.
    explicit KeptRenderings(const QString &directory);

    // The name of a picture's rendering for its placement and its SVG, the
    // same in every folder of renderings; and its file in this one.
    static QString fileNameOf(
        const QString &name, const Placement &placement, const QByteArray &svg);
    QString fileOf(const QString &fileName) const;
    // The rendering kept in the file, if it is whole and of the size asked
    // for.
    std::shared_ptr<const Rendering> read(const QString &file, QSize size) const;
    void save(const QString &file, const Rendering &rendering) const;

private:
    QString m_folder;
    mutable std::once_flag m_folderMade;
};

} // namespace zb::desktop
