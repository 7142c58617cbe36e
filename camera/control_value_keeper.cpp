// SPDX-License-Identifier: GPL-3.0-or-later
#include "camera/control_value_keeper.h"

#include "platform/file_lock.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lensorva {

namespace {

// A control values file is small; anything far larger is not one (and is not read whole).
constexpr qint64 kMaxFileSize = 1 << 20;
// Another program holds the file's lock only while it reads and writes it.
constexpr int kLockWaitMs = 2000;

// The first of "<path>.corrupt", "<path>.corrupt.1", ... that does not exist.
QString AsidePath(const QString& path)
{
    // QFileInfo::exists follows links, so a dangling link reads as absent. The isSymLink test
    // skips it too. Example: with "x.ini.corrupt" present, "x.ini.corrupt.1" is tried next, then
    // ".2".
    QString aside = path + QStringLiteral(".corrupt");
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".corrupt.") + QString::number(n);
    return aside;
}

} // namespace

// Nothing is read or created here. The folder is made only when Flush first saves.
ControlValueKeeper::ControlValueKeeper(QString folder) : FFolder(std::move(folder)) { }

ControlValueKeeper::BindResult ControlValueKeeper::Bind(const QString& cameraName, const QString& identity)
{
    BindResult result;
    // The previous camera is flushed before any state is replaced. Its log lines start
    // result.problem.
    const QStringList pending = Unbind();
    if (!pending.isEmpty())
        result.problem = pending.join(QStringLiteral(" "));

    FBound = true;
    // The path depends on both the name and the identity, so two cameras with the same name but
    // different identities get different files.
    FPath = QDir(FFolder).filePath(ControlValuesFileName(cameraName, identity));
    FValues = ControlValues{};
    FValues.cameraName = cameraName;
    FValues.identity = identity;
    // Reset so that keys and comments from the previous camera's file do not carry into this
    // camera's saves.
    FIni = IniFile{};

    const QFileInfo info(FPath);
    // An empty file is one another program has just created to lock it.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return result;
    QString reason;
    std::optional<ControlValues> read;
    QFile file(FPath);
    // A directory, or a file larger than 1 MiB, is never opened or read.
    if (!info.isFile() || info.size() > kMaxFileSize) {
        reason = QStringLiteral("not a control values file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        read = ParseControlValues(bytes, &reason);
        // The raw ini is kept only when the values parse. An unreadable file leaves FIni empty.
        if (read)
            FIni = IniFile::Parse(bytes);
    }
    if (!read) {
        // With this flag set, the first Flush moves the file aside instead of merging into it or
        // overwriting it.
        FUnreadableFile = true;
        const QString problem =
            QStringLiteral("Control values: %1 cannot be read (%2); ignored, left as it is.").arg(FPath, reason);
        // Joined with a space after any problem from flushing the camera bound before.
        result.problem = result.problem.isEmpty() ? problem : result.problem + u' ' + problem;
        return result;
    }
    // The file names the camera it belongs to; what is bound now is what counts.
    FValues = *read;
    // Bind writes nothing and leaves FDirty false, so binding alone never causes a save.
    FValues.cameraName = cameraName;
    FValues.identity = identity;
    result.values = FValues;
    return result;
}

QStringList ControlValueKeeper::Unbind()
{
    // Flushed before clearing; otherwise pending values would be lost. Clearing FSavingBlocked
    // lets the next Bind try the moved-aside step again. Links are cleared, so they must be given
    // again after each Bind.
    QStringList problems = Flush();
    FBound = false;
    FDirty = false;
    FUnreadableFile = false;
    FSavingBlocked = false;
    FPath.clear();
    FValues = ControlValues{};
    FPending = ControlValues{};
    FIni = IniFile{};
    FLinks.clear();
    FForgotten.clear();
    return problems;
}

bool ControlValueKeeper::Record(bool cameraControl, int property, KeptControl state)
{
    if (!FBound)
        return false;
    // Recording a key cancels an earlier drop of that same key. The count taken after that removal
    // shows whether the next step drops a linked extra.
    FForgotten.removeAll(CatalogueName(cameraControl, property));
    const int before = static_cast<int>(FForgotten.size());
    ForgetLinkedExtras(cameraControl, property);
    auto& kept = FValues.Catalogue(cameraControl, property);
    // Same value already kept: the result is still true when a linked extra was just dropped,
    // because ForgetLinkedExtras already set FDirty.
    if (kept == state)
        return static_cast<int>(FForgotten.size()) != before;
    kept = state;
    // Also put into FPending, so that on the next save this value overrides whatever another
    // program wrote to the file.
    FPending.Catalogue(cameraControl, property) = state;
    FDirty = true;
    return true;
}

bool ControlValueKeeper::RecordExtra(const QString& name, long long value)
{
    // Names that could not be written as an ini key are refused, and nothing changes.
    if (!FBound || !IsStorableName(name))
        return false;
    FForgotten.removeIf([&](const QString& key) { return key.compare(name, Qt::CaseInsensitive) == 0; });
    const int before = static_cast<int>(FForgotten.size());
    // Recording the device's form drops the catalogue form it is linked to, so the control is kept
    // only once.
    if (const auto link = LinkOf(name))
        ForgetCatalogue(link->cameraControl, link->property);
    const bool forgot = static_cast<int>(FForgotten.size()) != before;
    // Names are compared case-insensitively. An equal value changes nothing, unless the catalogue
    // form was just dropped.
    for (const auto& [known, held] : FValues.extras)
        if (known.compare(name, Qt::CaseInsensitive) == 0 && held == value)
            return forgot;
    FValues.SetExtra(name, value);
    FPending.SetExtra(name, value);
    FDirty = true;
    return true;
}

bool ControlValueKeeper::RecordAll(const ControlValues& values)
{
    bool changed = false;
    for (const bool camera : {false, true}) {
        const int count = camera ? int{CameraControlPropertyCount} : int{VideoProcAmpPropertyCount};
        for (int property = 0; property < count; ++property)
            if (const auto& kept = values.Catalogue(camera, property))
                changed = Record(camera, property, *kept) || changed;
    }
    for (const auto& [name, value] : values.extras)
        changed = RecordExtra(name, value) || changed;
    return changed;
}

void ControlValueKeeper::LinkExtra(const QString& name, bool cameraControl, int property)
{
    if (!FBound)
        return;
    // Ignored while unbound. If the extra is already kept, the catalogue form is dropped, so the
    // device's form wins.
    FLinks[name.toCaseFolded()] = Link{cameraControl, property};
    for (const auto& [known, value] : FValues.extras)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            ForgetCatalogue(cameraControl, property);
}

bool ControlValueKeeper::HasLinkedExtra(bool cameraControl, int property) const
{
    // Scans only the extras kept now. A link with no kept extra does not count.
    for (const auto& [name, value] : FValues.extras) {
        const auto link = LinkOf(name);
        if (link && link->cameraControl == cameraControl && link->property == property)
            return true;
    }
    return false;
}

std::optional<ControlValueKeeper::Link> ControlValueKeeper::LinkOf(const QString& name) const
{
    const auto it = FLinks.find(name.toCaseFolded());
    return it == FLinks.end() ? std::nullopt : std::optional(it->second);
}

void ControlValueKeeper::ForgetCatalogue(bool cameraControl, int property)
{
    auto& kept = FValues.Catalogue(cameraControl, property);
    // Nothing to forget. FForgotten is left unchanged, so callers that compare its size see no
    // change.
    if (!kept)
        return;
    kept.reset();
    FPending.Catalogue(cameraControl, property).reset();
    // Listed so that the next save erases the key from the file as well, not only from memory.
    FForgotten << CatalogueName(cameraControl, property);
    FDirty = true;
}

void ControlValueKeeper::ForgetLinkedExtras(bool cameraControl, int property)
{
    auto& extras = FValues.extras;
    for (auto it = extras.begin(); it != extras.end();) {
        const auto link = LinkOf(it->first);
        if (link && link->cameraControl == cameraControl && link->property == property) {
            FForgotten << it->first;
            FPending.Remove(it->first);
            // erase returns the next element, so the loop advances without skipping.
            it = extras.erase(it);
            FDirty = true;
        } else {
            ++it;
        }
    }
}

QStringList ControlValueKeeper::Flush()
{
    QStringList problems;
    // Does nothing when no camera is bound, nothing has changed, or an earlier move-aside failed.
    if (!FBound || !FDirty || FSavingBlocked)
        return problems;
    if (!QDir().mkpath(FFolder)) {
        problems << QStringLiteral("Control values: cannot create %1; not saved.").arg(FFolder);
        return problems;
    }
    const FileLock lock(FPath, kLockWaitMs);
    // The lock waits at most 2000 ms. If it is not held, the save still goes ahead; this is
    // reported only when the file exists.
    if (!lock.IsHeld() && QFileInfo(FPath).isFile())
        problems << QStringLiteral("Control values: %1 stays locked by another program; saved without waiting for it.")
                        .arg(FPath);
    // The merge can itself find that the file is no longer readable, which is why the flag is
    // checked again right after.
    if (!FUnreadableFile)
        MergeSavedFile();
    if (FUnreadableFile) {
        const QString aside = AsidePath(FPath);
        // If the rename fails, FDirty and the values stay in memory, but nothing is saved until
        // Unbind clears the block.
        if (!QFile::rename(FPath, aside)) {
            FSavingBlocked = true;
            problems << QStringLiteral("Control values: %1 cannot be read and cannot be moved aside; "
                                       "left as it is, values of this camera are not saved.")
                            .arg(FPath);
            return problems;
        }
        FUnreadableFile = false;
        problems << QStringLiteral("Control values: %1 could not be read; moved to %2, a new file is started.")
                        .arg(FPath, aside);
    }
    // Erasing happens before writing, so a key that is both forgotten and written again ends up in
    // the file. Record already removes such keys from FForgotten.
    EraseControlValues(FForgotten, FIni);
    WriteControlValues(FValues, FIni);
    // On failure, FDirty, FPending and FForgotten are kept, so the next Flush tries the same save
    // again.
    if (!FIni.Save(FPath)) {
        problems << QStringLiteral("Control values: cannot write %1; not saved.").arg(FPath);
        return problems;
    }
    FForgotten.clear();
    FDirty = false;
    FPending = ControlValues{};
    return problems;
}

void ControlValueKeeper::MergeSavedFile()
{
    const RegularFileRead read = ReadRegularFile(FPath, kMaxFileSize);
    // An absent or empty file leaves FValues and FIni as they are, and the save writes them as
    // they stand.
    if (read.status == RegularFileRead::Status::Absent ||
        (read.status == RegularFileRead::Status::Read && read.bytes.isEmpty()))
        return; // nothing saved by anyone: what is here is all there is
    std::optional<ControlValues> saved;
    // Any read status other than Absent or Read leaves `saved` empty, and the file is treated as
    // unreadable.
    if (read.status == RegularFileRead::Status::Read)
        saved = ParseControlValues(read.bytes);
    if (!saved) {
        FUnreadableFile = true;
        return;
    }
    // Re-parsed from the file as it is now, so keys and comments another program added survive
    // this save.
    FIni = IniFile::Parse(read.bytes);
    saved->cameraName = FValues.cameraName;
    saved->identity = FValues.identity;
    // What was recorded here since the last save overrides the file. Everything else in the file
    // is taken in as it is.
    saved->Merge(FPending);
    // A control kept in its other form since the last save stays dropped, whoever wrote it back.
    for (const QString& key : FForgotten)
        saved->Remove(key);
    FValues = std::move(*saved);
}

} // namespace lensorva
