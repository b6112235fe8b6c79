#pragma once

#include "online/reports/PluginProcReport.h"
#include "online/service/SharvoAccountSource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The product's account source for the online service: the account the user
// is signed in with (none until signIn), its token, and sign-in and sign-out
// notifications to the registered listeners (the automatic login). The
// product has no account service of its own, so a refresh of the token can
// only fail.
//
// One instance per process. The e-mail is readable on the audio thread
// without a lock or an allocation (each usage report carries it): every
// sign-in or sign-out publishes an immutable snapshot, and snapshots are kept
// until the process ends, so a reader never sees one freed.
class ProductAccountSource : public Pyrix::online::SharvoAccountSource
{
public:
    using Email = decltype(Pyrix::online::PluginProcReport{}.mUserEmail);

    static ProductAccountSource& getInstance();

    juce::String getAccountEmail() override;
    juce::String getAccountToken() override;
    juce::String refreshAccountToken() override;
    void addAccountListener(Pyrix::online::SharvoAccountListener* listener) override;
    void removeAccountListener(Pyrix::online::SharvoAccountListener* listener) override;

    // Audio thread: the signed-in account's e-mail, empty when none.
    void copyEmail(Email& destination) const noexcept;

    // Publishes the account and notifies the listeners (sign-in), or clears
    // it (sign-out). Not on the audio thread.
    void signIn(const juce::String& email, const juce::String& token);
    void signOut();

    int getNumListeners() const;

private:
    struct Snapshot
    {
        Email email;
        juce::String emailText;
        juce::String token;
    };

    ProductAccountSource();
    void publish(std::unique_ptr<Snapshot> snapshot, int notification);

    mutable std::mutex lock;
    std::vector<std::unique_ptr<Snapshot>> snapshots;
    std::atomic<const Snapshot*> current{nullptr};
    std::vector<Pyrix::online::SharvoAccountListener*> listeners;
};
