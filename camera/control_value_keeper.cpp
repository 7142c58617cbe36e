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
    return problems;
}

bool ControlValueKeeper::Record(bool cameraControl, int property, KeptControl state)
{
    if (!bound_)
        return false;
    auto& kept = values_.Catalogue(cameraControl, property);
    if (kept == state)
        return false;
    kept = state;
    pending_.Catalogue(cameraControl, property) = state;
    dirty_ = true;
    return true;
}

bool ControlValueKeeper::RecordExtra(const QString& name, long long value)
{
    if (!bound_ || !IsStorableName(name))
        return false;
    for (const auto& [known, held] : values_.extras)
        if (known.compare(name, Qt::CaseInsensitive) == 0 && held == value)
            return false;
    values_.SetExtra(name, value);
    pending_.SetExtra(name, value);
    dirty_ = true;
    return true;
}

bool ControlValueKeeper::RecordAll(const ControlValues& values)
{
    if (!bound_ || values.Count() == 0)
        return false;
    values_.Merge(values);
    pending_.Merge(values);
    dirty_ = true;
    return true;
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
    WriteControlValues(values_, ini_);
    if (!ini_.Save(path_)) {
        problems << QStringLiteral("Control values: cannot write %1; not saved.").arg(path_);
        return problems;
    }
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
    values_ = std::move(*saved);
}

} // namespace lensorva
