#include "app/presets/FactoryBanks.h"

#include "app/presets/FactoryBankTexts.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace FactoryBanks
{
namespace
{
// "<file name>.tmp-<process id>-<counter>" beside the target: its extension
// is not ".bank", so a scan of the folder never reads it.
std::string temporarySibling(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" +
           std::to_string(counter.fetch_add(1));
}

bool writeAll(int descriptor, const char* bytes, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Moves the finished temporary file to the target unless a file of that
// name exists by now. True when the target holds the text or was there
// already.
bool moveIntoPlaceUnlessPresent(const std::string& temporary, const std::string& target)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
    {
        ::unlink(temporary.c_str());
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // A file system without the no-replace rename: a hard link fails as well
    // when the target exists.
    const bool linked = ::link(temporary.c_str(), target.c_str()) == 0 || errno == EEXIST;
    ::unlink(temporary.c_str());
    return linked;
}
}

const std::array<InstalledBank, 3>& installedBanks()
{
    static const std::array<InstalledBank, 3> banks = {{
        {"Corvane.bank", "Corvane", &kArtistBankJson},
        {"Vardeck.bank", "Vardeck", &kMakerBankJson},
        {"Derrowin.bank", "Derrowin", &kGuestBankOneJson},
    }};
    return banks;
}

bool writeFileIfMissing(const Pyrix::File& file, const Pyrix::String& text)
{
    if (file.exists())
        return true;
    const std::string target = file.getPath().toStdString();
    const std::string temporary = temporarySibling(target);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const std::string bytes = text.toStdString();
    bool ok = writeAll(descriptor, bytes.data(), bytes.size());
    ok = ::fsync(descriptor) == 0 && ok;
    ok = ::close(descriptor) == 0 && ok;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return moveIntoPlaceUnlessPresent(temporary, target);
}

bool installInto(const Pyrix::File& folder)
{
    if (!folder.exists() && !folder.makeDirectory().ok)
        return false;
    for (const InstalledBank& bank : installedBanks())
        if (!writeFileIfMissing(folder.resolveChild(Pyrix::String(bank.fileName)), Pyrix::String(*bank.text)))
            return false;
    return true;
}
}

FactoryBankInstallLock::FactoryBankInstallLock(const Pyrix::File& banksFolder) : folder(banksFolder)
{}

FactoryBankInstallLock& FactoryBankInstallLock::getInstance(const Pyrix::File& banksFolder)
{
    static FactoryBankInstallLock instance(banksFolder);
    return instance;
}

bool FactoryBankInstallLock::installFactoryBanks()
{
    const std::lock_guard<std::mutex> hold(mutex);
    return FactoryBanks::installInto(folder);
}
