// SPDX-License-Identifier: GPL-3.0-or-later
// lensorva-sign: makes the publisher's Ed25519 key pair and signs release files, so
// that Lensorva opens a downloaded build only when its FILE.sig verifies.
#include "platform/atomic_file.h"
#include "platform/build_size_limit.h"
#include "platform/regular_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// kFailure also covers a refused key or signature target and a libsodium that cannot start.
enum ExitStatus { kOk = 0, kFailure = 1, kUsageError = 2 };

// A secret key file holds 64 bytes; anything much larger is not one and is not read whole.
constexpr qint64 kMaxKeyFileBytes = 4096;

// Printed on standard output for --help and on standard error for words that match neither form.
void PrintUsage(std::ostream& out)
{
    out << "Usage: lensorva-sign [--key PATH] keygen [--force]\n"
           "       lensorva-sign [--key PATH] sign FILE\n"
           "\n"
           "  keygen   makes a new key pair: the secret key goes to the key file (mode 0600,\n"
           "           never printed), the public key is printed in hex for PublicKey in\n"
           "           the section [Update] of Lensorva's Settings.ini.\n"
           "           An existing key file is kept unless --force is given.\n"
           "  sign     writes FILE.sig, the detached signature of FILE, beside it. FILE\n"
           "           must be a regular file of at most "
        << lensorva::kDefaultMaxBuildMiB
        << " MiB, the largest build Lensorva\n"
           "           accepts.\n"
           "  --key    the secret key file (default: $LENSORVA_SIGN_KEY, else\n"
           "           $XDG_CONFIG_HOME/lensorva-sign/secret.key). It must be readable by\n"
           "           you alone (chmod 600 KEY). The key and FILE.sig are never written\n"
           "           through a symbolic link, and the key never into a folder that other\n"
           "           users can write (unless it is sticky and yours).\n"
           "  -h, --help  show this help\n"
           "\n"
           "Exit status: 0 done, 1 failure, 2 usage error.\n";
}

// LENSORVA_SIGN_KEY wins, then XDG_CONFIG_HOME, then HOME's .config, then the working folder,
// empty variables counting as unset; with only HOME=/home/u set the key is
// /home/u/.config/lensorva-sign/secret.key.
std::string DefaultKeyPath()
{
    if (const char* path = std::getenv("LENSORVA_SIGN_KEY"); path && *path)
        return path;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::string(home) + "/.config";
    else
        config = ".";
    return config + "/lensorva-sign/secret.key";
}

// "keys/secret.key" gives "keys", while a bare "secret.key" gives an empty string, which
// MakeFolders skips and SharedFolderProblem reads as the working folder.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Makes each prefix ending at a slash and then the whole path, each with mode 0700 before the
// umask: "a/b" makes "a", then "a/b". A leading slash gives an empty first prefix, which is
// skipped, and existing folders are accepted as they are.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    std::string partial;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            partial = folder.substr(0, i);
            if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

// Paths are handed to the file helpers as the bytes the user typed.
QString FromLocal(const std::string& path)
{
    // decodeName reads the bytes in the local 8-bit encoding, so the file helpers open the same
    // path the shell passed.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Why a key must not be written into `folder`, or empty when it may: other users
// could replace or read what lands there, unless the folder is sticky and ours.
std::string SharedFolderProblem(const std::string& folder)
{
    // stat follows links, so a folder reached through one is judged by its target. A group- or
    // world-writable folder is refused unless it has the sticky bit and belongs to the effective
    // user, so /tmp, sticky but owned by root, is refused for other users.
    struct stat info { };
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0)
        return std::string("cannot examine the folder: ") + std::strerror(errno);
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool stickyAndOurs = (info.st_mode & S_ISVTX) != 0 && info.st_uid == ::geteuid();
    if (othersMayWrite && !stickyAndOurs)
        return "its folder can be written by other users; keep the key in a private folder";
    return {};
}

// Why nothing should be written at `path`, or empty when it may: never through a link,
// never over something that is not a regular file.
std::string TargetProblem(const std::string& path)
{
    // lstat sees a link itself rather than its target; a path that cannot be examined, such as one
    // not yet made, raises no objection.
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    if (S_ISLNK(info.st_mode))
        return "it is a symbolic link, which is not followed";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    return {};
}

// The write goes through the atomic helper with followLinks off and the given mode; the byte
// pointer is viewed as char for QByteArray.
bool WriteFile(const std::string& path, const unsigned char* data, size_t size, int mode)
{
    lensorva::AtomicWriteOptions options;
    options.followLinks = false;
    options.mode = mode;
    return lensorva::WriteFileAtomically(
        FromLocal(path), QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), options);
}

// Without --force any entry at the path is refused, even a dangling link, since lstat finds the
// link itself. Folders are made before the checks so that SharedFolderProblem has a folder to
// examine.
int KeyGen(const std::string& keyPath, bool force)
{
    struct stat existing { };
    if (!force && ::lstat(keyPath.c_str(), &existing) == 0) {
        std::cerr << "lensorva-sign: " << keyPath << " exists; use --force to replace it\n";
        return kFailure;
    }
    if (!MakeFolders(FolderOf(keyPath))) {
        std::cerr << "lensorva-sign: cannot create the folder of " << keyPath << ": " << std::strerror(errno) << "\n";
        return kFailure;
    }
    for (const std::string& problem : {SharedFolderProblem(FolderOf(keyPath)), TargetProblem(keyPath)}) {
        if (!problem.empty()) {
            std::cerr << "lensorva-sign: will not write the key to " << keyPath << ": " << problem << "\n";
            return kFailure;
        }
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // libsodium fills a 32-byte Ed25519 public key and a 64-byte secret key from its random
    // source.
    crypto_sign_keypair(publicKey, secretKey);
    // errno is cleared so that a failed write reports its own code rather than a stale one.
    errno = 0;
    const bool saved = WriteFile(keyPath, secretKey, sizeof secretKey, 0600);
    // The secret key is wiped from the stack before the result is checked, so no return path
    // leaves it there.
    sodium_memzero(secretKey, sizeof secretKey);
    if (!saved) {
        std::cerr << "lensorva-sign: cannot write " << keyPath << ": " << std::strerror(errno) << "\n";
        return kFailure;
    }
    // Two hex digits per byte plus the terminator: 65 characters for the 32-byte key.
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
    // Only the public key goes to standard output, so it can be captured; the note goes to
    // standard error.
    std::cout << hex << "\n";
    std::cerr << "lensorva-sign: secret key written to " << keyPath << "\n";
    return kOk;
}

// The secret key, or an empty array after saying why there is none.
QByteArray ReadSecretKey(const std::string& keyPath)
{
    struct stat info { };
    // A regular key file readable by group or others is refused before any byte is read; a missing
    // or odd path falls through to ReadRegularFile, which reports it.
    if (::stat(keyPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IRGRP | S_IROTH))) {
        std::cerr << "lensorva-sign: " << keyPath << " can be read by other users; make it private first:\n"
                  << "  chmod 600 " << keyPath << "\n";
        return {};
    }
    lensorva::RegularFileRead read = lensorva::ReadRegularFile(FromLocal(keyPath), kMaxKeyFileBytes);
    // Only a file of exactly crypto_sign_SECRETKEYBYTES (64) bytes is taken as the key.
    if (read.status == lensorva::RegularFileRead::Status::Read && read.bytes.size() == crypto_sign_SECRETKEYBYTES)
        return read.bytes;
    // Contents of the wrong size are wiped before the message is printed.
    sodium_memzero(read.bytes.data(), static_cast<size_t>(read.bytes.size()));
    // A read of the wrong size and an absent file both get the keygen hint; other failures are
    // described by DescribeReadProblem.
    if (read.status == lensorva::RegularFileRead::Status::Read ||
        read.status == lensorva::RegularFileRead::Status::Absent)
        std::cerr << "lensorva-sign: " << keyPath << " is no secret key (run keygen first)\n";
    else
        std::cerr << "lensorva-sign: " << keyPath << " " << lensorva::DescribeReadProblem(read).toStdString() << "\n";
    return {};
}

int Sign(const std::string& keyPath, const std::string& file)
{
    QByteArray secretKey = ReadSecretKey(keyPath);
    // An empty array means ReadSecretKey has already said why.
    if (secretKey.isEmpty())
        return kFailure;
    // Wipes the key's bytes; called on each return path once the key is read.
    const auto forget = [&] { sodium_memzero(secretKey.data(), static_cast<size_t>(secretKey.size())); };

    // The file is read whole, up to the largest build Lensorva accepts, so a larger one is refused
    // instead of signed.
    const lensorva::RegularFileRead message =
        lensorva::ReadRegularFile(FromLocal(file), lensorva::kDefaultMaxBuildBytes);
    if (message.status != lensorva::RegularFileRead::Status::Read) {
        forget();
        std::cerr << "lensorva-sign: " << file << " ";
        switch (message.status) {
        case lensorva::RegularFileRead::Status::Absent:
            std::cerr << "does not exist";
            break;
        case lensorva::RegularFileRead::Status::NotRegular:
            std::cerr << "is not a regular file; only a regular file is signed";
            break;
        case lensorva::RegularFileRead::Status::TooLarge:
            std::cerr << "is too large (" << message.size << " bytes); Lensorva accepts a build of at most "
                      << lensorva::kDefaultMaxBuildMiB << " MiB";
            break;
        default:
            std::cerr << lensorva::DescribeReadProblem(message).toStdString();
            break;
        }
        std::cerr << "\n";
        return kFailure;
    }

    const std::string signaturePath = file + ".sig";
    // A link or non-regular file at FILE.sig is refused before signing; a missing one is created.
    if (const std::string problem = TargetProblem(signaturePath); !problem.empty()) {
        forget();
        std::cerr << "lensorva-sign: will not write " << signaturePath << ": " << problem << "\n";
        return kFailure;
    }
    unsigned char signature[crypto_sign_BYTES];
    // The detached signature of crypto_sign_BYTES (64) bytes covers the whole file; the null
    // pointer skips the length output.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.bytes.constData()),
                         static_cast<unsigned long long>(message.bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // The key is wiped right after its only use, before the write can fail.
    forget();
    // The signature is published beside the build: readable by everyone.
    errno = 0;
    if (!WriteFile(signaturePath, signature, sizeof signature, 0644)) {
        std::cerr << "lensorva-sign: cannot write " << signaturePath << ": " << std::strerror(errno) << "\n";
        return kFailure;
    }
    // The signature's path on standard output tells where it went.
    std::cout << signaturePath << "\n";
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> keyPath;
    std::vector<std::string> words;
    bool force = false;
    // Options and words may come in any order; a later --key replaces an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // -h or --help anywhere prints the usage and ends, even after other arguments.
        if (argument == "-h" || argument == "--help") {
            PrintUsage(std::cout);
            return kOk;
        }
        if (argument == "--key") {
            if (i + 1 >= argc) {
                std::cerr << "lensorva-sign: --key needs a path\n";
                return kUsageError;
            }
            keyPath = argv[++i];
        } else if (argument == "--force") {
            force = true;
        } else {
            words.push_back(argument);
        }
    }
    // sodium_init must succeed before any key is made or used.
    if (sodium_init() < 0) {
        std::cerr << "lensorva-sign: libsodium cannot start\n";
        return kFailure;
    }
    // --key, when given, replaces the environment and the default folders.
    const std::string key = keyPath.value_or(DefaultKeyPath());
    if (words.size() == 1 && words[0] == "keygen")
        return KeyGen(key, force);
    // --force belongs only to keygen: "sign FILE --force" falls to the usage error, as does any
    // other set of words.
    if (words.size() == 2 && words[0] == "sign" && !force)
        return Sign(key, words[1]);
    PrintUsage(std::cerr);
    return kUsageError;
}
