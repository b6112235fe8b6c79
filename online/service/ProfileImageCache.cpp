#include "online/service/ProfileImageCache.h"

namespace Pyrix::online
{
std::shared_ptr<ProfileImageCache> ProfileImageCache::getSharedInstance()
{
    static juce::SpinLock instanceLock;
    static std::weak_ptr<ProfileImageCache> instance;
    const juce::SpinLock::ScopedLockType guard(instanceLock);
    if (auto living = instance.lock())
        return living;
    auto cache = std::make_shared<ProfileImageCache>();
    instance = cache;
    return cache;
}

void ProfileImageCache::addPendingDownload(const std::string& key, std::unique_ptr<juce::URL::DownloadTask> task)
{
    const std::lock_guard<std::mutex> guard(lock);
    pendingDownloads[key] = std::move(task);
}

bool ProfileImageCache::hasPendingDownload(const std::string& key) const
{
    const std::lock_guard<std::mutex> guard(lock);
    return pendingDownloads.count(key) != 0;
}

void ProfileImageCache::finished(juce::URL::DownloadTask* task, bool success)
{
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& [key, pending] : pendingDownloads)
    {
        if (pending.get() != task)
            continue;
        if (success)
            sendActionMessage(juce::String(key));
        // The erase runs later, on the message thread; a cache that is gone
        // by then has destroyed its tasks itself.
        std::weak_ptr<ProfileImageCache> weak = weak_from_this();
        const std::string erasedKey = key;
        juce::MessageManager::callAsync([weak, erasedKey] {
            if (auto cache = weak.lock())
            {
                const std::lock_guard<std::mutex> eraseGuard(cache->lock);
                cache->pendingDownloads.erase(erasedKey);
            }
        });
        return;
    }
}
}
