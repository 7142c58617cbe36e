// lensorva-sign: makes the publisher's Ed25519 key pair and signs release files, so
// that Lensorva opens a downloaded build only when its FILE.sig verifies.
#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitStatus { kOk = 0, kFailure = 1, kUsageError = 2 };

void PrintUsage(std::ostream& out)
{
    out << "Usage: lensorva-sign [--key PATH] keygen [--force]\n"
           "       lensorva-sign [--key PATH] sign FILE\n"
           "\n"
           "  keygen   makes a new key pair: the secret key goes to the key file (mode 0600,\n"
           "           never printed), the public key is printed in hex for PublicKey in\n"
           "           the section [Update] of Lensorva's Settings.ini.\n"
           "           An existing key file is kept unless --force is given.\n"
           "  sign     writes FILE.sig, the detached signature of FILE, beside it.\n"
           "  --key    the secret key file (default: $LENSORVA_SIGN_KEY, else\n"
           "           $XDG_CONFIG_HOME/lensorva-sign/secret.key)\n"
           "  -h, --help  show this help\n"
           "\n"
           "Exit status: 0 done, 1 failure, 2 usage error.\n";
}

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

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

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

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes through a temporary file of the given mode, then renames it into place.
bool WriteFileAtomically(const std::string& path, const unsigned char* data, size_t size, mode_t mode)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == size && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

int KeyGen(const std::string& keyPath, bool force)
{
    struct stat existing {};
    if (!force && ::stat(keyPath.c_str(), &existing) == 0) {
        std::cerr << "lensorva-sign: " << keyPath << " exists; use --force to replace it\n";
        return kFailure;
    }
    if (!MakeFolders(FolderOf(keyPath))) {
        std::cerr << "lensorva-sign: cannot create the folder of " << keyPath << ": " << std::strerror(errno) << "\n";
        return kFailure;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    const bool saved = WriteFileAtomically(keyPath, secretKey, sizeof secretKey, 0600);
    sodium_memzero(secretKey, sizeof secretKey);
    if (!saved) {
        std::cerr << "lensorva-sign: cannot write " << keyPath << ": " << std::strerror(errno) << "\n";
        return kFailure;
    }
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
    std::cout << hex << "\n";
    std::cerr << "lensorva-sign: secret key written to " << keyPath << "\n";
    return kOk;
}

int Sign(const std::string& keyPath, const std::string& file)
{
    std::vector<unsigned char> secretKey;
    if (!ReadWholeFile(keyPath, secretKey) || secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        std::cerr << "lensorva-sign: " << keyPath << " is no secret key (run keygen first)\n";
        sodium_memzero(secretKey.data(), secretKey.size());
        return kFailure;
    }
    std::vector<unsigned char> message;
    if (!ReadWholeFile(file, message)) {
        std::cerr << "lensorva-sign: cannot read " << file << "\n";
        sodium_memzero(secretKey.data(), secretKey.size());
        return kFailure;
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, message.data(), message.size(), secretKey.data());
    sodium_memzero(secretKey.data(), secretKey.size());
    const std::string signaturePath = file + ".sig";
    if (!WriteFileAtomically(signaturePath, signature, sizeof signature, 0644)) {
        std::cerr << "lensorva-sign: cannot write " << signaturePath << ": " << std::strerror(errno) << "\n";
        return kFailure;
    }
    std::cout << signaturePath << "\n";
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> keyPath;
    std::vector<std::string> words;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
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
    if (sodium_init() < 0) {
        std::cerr << "lensorva-sign: libsodium cannot start\n";
        return kFailure;
    }
    const std::string key = keyPath.value_or(DefaultKeyPath());
    if (words.size() == 1 && words[0] == "keygen")
        return KeyGen(key, force);
    if (words.size() == 2 && words[0] == "sign" && !force)
        return Sign(key, words[1]);
    PrintUsage(std::cerr);
    return kUsageError;
}
