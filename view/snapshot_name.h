// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace lensorva {

// Where snapshots go unless the operator picks another folder: "Lensorva" inside the
// user's pictures folder (`picturesFolder`, see PicturesFolder()).
QString SnapshotFolder(const QString& picturesFolder);
// The user's pictures and videos folders: $XDG_PICTURES_DIR / $XDG_VIDEOS_DIR when set,
// else the desktop's (Qt's reading of user-dirs.dirs), else the home folder.
QString PicturesFolder();
QString VideosFolder();

// The name a snapshot of `camera` taken at `time` is proposed under:
// "<camera> yyyy-MM-dd hh-mm-ss.png". A camera name's "/" would make a folder and
// becomes "-"; without a name, "Snapshot".
QString SnapshotFileName(const QString& camera, const QDateTime& time);

// `name` as the save dialog returned it, with the chosen filter's first extension
// ("PNG (*.png)" gives ".png") when the name has none; names with an extension, and
// filters naming none ("*"), leave it as it is.
QString WithFilterExtension(const QString& name, const QString& filter);

// A path as the status bar names it: the home folder as "~".
QString ShortPath(const QString& path, const QString& home);

} // namespace lensorva
