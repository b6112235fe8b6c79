#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace Pyrix::online
{
// The process-wide holder of profile images that downloads from the service
// would fill. Nothing starts a download in this product; what is built is
// the download-finished handling: the finished task's key is broadcast (when
// it succeeded) and its entry is erased later on the message thread, so a
// task is never destroyed while it reports its own completion. (Images
// themselves need the graphics module, which this library does not use.)
class ProfileImageCache : public juce::ActionBroadcaster,
                          public juce::URL::DownloadTaskListener,
                          public std::enable_shared_from_this<ProfileImageCache>
{
public:
    ProfileImageCache() = default;
    ~ProfileImageCache() override = default;

    // The living cache, or a new one.
    static std::shared_ptr<ProfileImageCache> getSharedInstance();

    void finished(juce::URL::DownloadTask* task, bool success) override;

    // Registers a download under its key (the cache owns the task).
    void addPendingDownload(const std::string& key, std::unique_ptr<juce::URL::DownloadTask> task);
    bool hasPendingDownload(const std::string& key) const;

private:
    std::unordered_map<std::string, std::unique_ptr<juce::URL::DownloadTask>> pendingDownloads;
    mutable std::mutex lock;
};
}
