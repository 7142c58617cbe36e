// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#include <fstream>
#include <sstream>

namespace lensorva::test {

std::string WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& text)
{
    const std::string path = dir.filePath(name).toStdString();
    // Binary and truncating, so the file holds exactly `text`, with no newline translation and no
    // bytes left over from an earlier, longer content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // Copies the whole stream; a file that failed to open leaves the result empty.
    content << in.rdbuf();
    return content.str();
}

} // namespace lensorva::test
