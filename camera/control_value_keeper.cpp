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
    QString aside = path + QStringLiteral(".corrupt");
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".corrupt.") + QString::number(n);
    return aside;
}

} // namespace

ControlValueKeeper::ControlValueKeeper(QString folder) : folder_(std::move(folder)) {}

ControlValueKeeper::BindResult ControlValueKeeper::Bind(const QString& cameraName, const QString& identity)
{
    BindResult result;
    const QStringList pending = Unbind();
    if (!pending.isEmpty())
        result.problem = pending.join(QStringLiteral(" "));

    bound_ = true;
    path_ = QDir(folder_).filePath(ControlValuesFileName(cameraName, identity));
    values_ = ControlValues{};
    values_.cameraName = cameraName;
    values_.identity = identity;
    ini_ = IniFile{};

    const QFileInfo info(path_);
    // An empty file is one another program has just created to lock it.
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return result;
    QString reason;
    std::optional<ControlValues> read;
    QFile file(path_);
    if (!info.isFile() || info.size() > kMaxFileSize) {
        reason = QStringLiteral("not a control values file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        read = ParseControlValues(bytes, &reason);
        if (read)
            ini_ = IniFile::Parse(bytes);
    }
    if (!read) {
        unreadableFile_ = true;
        const QString problem = QStringLiteral("Control values: %1 cannot be read (%2); ignored, left as it is.")
                                    .arg(path_, reason);
        result.problem = result.problem.isEmpty() ? problem : result.problem + u' ' + problem;
        return result;
    }
    // The file names the camera it belongs to; what is bound now is what counts.
    values_ = *read;
    values_.cameraName = cameraName;
    values_.identity = identity;
    result.values = values_;
    return result;
}

QStringList ControlValueKeeper::Unbind()
{
    QStringList problems = Flush();
    bound_ = false;
    dirty_ = false;
    unreadableFile_ = false;
    savingBlocked_ = false;
    path_.clear();
    values_ = ControlValues{};
    pending_ = ControlValues{};
    ini_ = IniFile{};
    links_.clear();
    forgotten_.clear();
    return problems;
}

bool ControlValueKeeper::Record(bool cameraControl, int property, KeptControl state)
{
    if (!bound_)
        return false;
    forgotten_.removeAll(CatalogueName(cameraControl, property));
    const int before = static_cast<int>(forgotten_.size());
    ForgetLinkedExtras(cameraControl, property);
    auto& kept = values_.Catalogue(cameraControl, property);
    if (kept == state)
        return static_cast<int>(forgotten_.size()) != before;
    kept = state;
    pending_.Catalogue(cameraControl, property) = state;
    dirty_ = true;
    return true;
}

bool ControlValueKeeper::RecordExtra(const QString& name, long long value)
{
    if (!bound_ || !IsStorableName(name))
        return false;
    forgotten_.removeIf([&](const QString& key) { return key.compare(name, Qt::CaseInsensitive) == 0; });
    const int before = static_cast<int>(forgotten_.size());
    if (const auto link = LinkOf(name))
        ForgetCatalogue(link->cameraControl, link->property);
    const bool forgot = static_cast<int>(forgotten_.size()) != before;
    for (const auto& [known, held] : values_.extras)
        if (known.compare(name, Qt::CaseInsensitive) == 0 && held == value)
            return forgot;
    values_.SetExtra(name, value);
    pending_.SetExtra(name, value);
    dirty_ = true;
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
    if (!bound_)
        return;
    links_[name.toCaseFolded()] = Link{cameraControl, property};
    for (const auto& [known, value] : values_.extras)
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            ForgetCatalogue(cameraControl, property);
}

bool ControlValueKeeper::HasLinkedExtra(bool cameraControl, int property) const
{
    for (const auto& [name, value] : values_.extras) {
        const auto link = LinkOf(name);
        if (link && link->cameraControl == cameraControl && link->property == property)
            return true;
    }
    return false;
}

std::optional<ControlValueKeeper::Link> ControlValueKeeper::LinkOf(const QString& name) const
{
    const auto it = links_.find(name.toCaseFolded());
    return it == links_.end() ? std::nullopt : std::optional(it->second);
}

void ControlValueKeeper::ForgetCatalogue(bool cameraControl, int property)
{
    auto& kept = values_.Catalogue(cameraControl, property);
    if (!kept)
        return;
    kept.reset();
    pending_.Catalogue(cameraControl, property).reset();
    forgotten_ << CatalogueName(cameraControl, property);
    dirty_ = true;
}

void ControlValueKeeper::ForgetLinkedExtras(bool cameraControl, int property)
{
    auto& extras = values_.extras;
    for (auto it = extras.begin(); it != extras.end();) {
        const auto link = LinkOf(it->first);
        if (link && link->cameraControl == cameraControl && link->property == property) {
            forgotten_ << it->first;
            pending_.Remove(it->first);
            it = extras.erase(it);
            dirty_ = true;
        } else {
            ++it;
        }
    }
}

QStringList ControlValueKeeper::Flush()
{
    QStringList problems;
    if (!bound_ || !dirty_ || savingBlocked_)
        return problems;
    if (!QDir().mkpath(folder_)) {
        problems << QStringLiteral("Control values: cannot create %1; not saved.").arg(folder_);
        return problems;
    }
    const FileLock lock(path_, kLockWaitMs);
    if (!lock.IsHeld() && QFileInfo(path_).isFile())
        problems << QStringLiteral("Control values: %1 stays locked by another program; saved without waiting for it.")
                        .arg(path_);
    if (!unreadableFile_)
        MergeSavedFile();
    if (unreadableFile_) {
        const QString aside = AsidePath(path_);
        if (!QFile::rename(path_, aside)) {
            savingBlocked_ = true;
            problems << QStringLiteral("Control values: %1 cannot be read and cannot be moved aside; "
                                       "left as it is, values of this camera are not saved.")
                            .arg(path_);
            return problems;
        }
        unreadableFile_ = false;
        problems << QStringLiteral("Control values: %1 could not be read; moved to %2, a new file is started.")
                        .arg(path_, aside);
    }
    EraseControlValues(forgotten_, ini_);
    WriteControlValues(values_, ini_);
    if (!ini_.Save(path_)) {
        problems << QStringLiteral("Control values: cannot write %1; not saved.").arg(path_);
        return problems;
    }
    forgotten_.clear();
    dirty_ = false;
    pending_ = ControlValues{};
    return problems;
}

void ControlValueKeeper::MergeSavedFile()
{
    const RegularFileRead read = ReadRegularFile(path_, kMaxFileSize);
    if (read.status == RegularFileRead::Status::Absent || (read.status == RegularFileRead::Status::Read && read.bytes.isEmpty()))
        return; // nothing saved by anyone: what is here is all there is
    std::optional<ControlValues> saved;
    if (read.status == RegularFileRead::Status::Read)
        saved = ParseControlValues(read.bytes);
    if (!saved) {
        unreadableFile_ = true;
        return;
    }
    ini_ = IniFile::Parse(read.bytes);
    saved->cameraName = values_.cameraName;
    saved->identity = values_.identity;
    saved->Merge(pending_);
    // A control kept in its other form since the last save stays dropped, whoever wrote it back.
    for (const QString& key : forgotten_)
        saved->Remove(key);
    values_ = std::move(*saved);
}

} // namespace lensorva
