// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/v4l2/device_identity.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lensorva::v4l2 {

namespace {

namespace fs = std::filesystem;

// The name of the first link (in name order, so the choice is stable) in `folder`
// that resolves to `target`; "" when none does.
std::string LinkTo(const fs::path& folder, const fs::path& target)
{
    std::error_code error;
    std::vector<fs::path> links;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        links.push_back(it->path());
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        std::error_code resolveError;
        const fs::path resolved = fs::canonical(link, resolveError);
        if (!resolveError && resolved == target)
            return link.filename().string();
    }
    return {};
}

} // namespace

std::string StableDeviceLink(const std::string& node, const std::string& folder)
{
    std::error_code error;
    const fs::path target = fs::canonical(node, error);
    if (error)
        return {};
    const fs::path root(folder);
    if (std::string byId = LinkTo(root / "by-id", target); !byId.empty())
        return "by-id/" + byId;
    if (std::string byPath = LinkTo(root / "by-path", target); !byPath.empty())
        return "by-path/" + byPath;
    return {};
}

} // namespace lensorva::v4l2
