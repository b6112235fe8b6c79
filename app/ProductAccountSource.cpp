/*
 * Holds the signed-in account and tells listeners when it changes. Sign-in and sign-out both build
 * a new snapshot and pass it to publish, which swaps the current pointer, keeps the snapshot alive
 * and then notifies. Readers only load that pointer, while the mutex guards the listener list and
 * the growth of the snapshot list.
 */
#include "app/ProductAccountSource.h"

#include <algorithm>

ProductAccountSource& ProductAccountSource::getInstance()
{
    static ProductAccountSource instance;
    return instance;
}

ProductAccountSource::ProductAccountSource()
{
    // An empty snapshot comes first, so current is never null and the getters need no check.
    auto none = std::make_unique<Snapshot>();
    current.store(none.get(), std::memory_order_release);
    snapshots.push_back(std::move(none));
}

juce::String ProductAccountSource::getAccountEmail()
{
    return current.load(std::memory_order_acquire)->emailText;
}

juce::String ProductAccountSource::getAccountToken()
{
    return current.load(std::memory_order_acquire)->token;
}

juce::String ProductAccountSource::refreshAccountToken()
{
    return "No account service is available to refresh the account token.";
}

void ProductAccountSource::addAccountListener(Pyrix::online::SharvoAccountListener* listener)
{
    const std::lock_guard<std::mutex> guard(lock);
    // Null and repeated registrations are dropped, so a listener gets each notification once.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void ProductAccountSource::removeAccountListener(Pyrix::online::SharvoAccountListener* listener)
{
    const std::lock_guard<std::mutex> guard(lock);
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

int ProductAccountSource::getNumListeners() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(listeners.size());
}

void ProductAccountSource::copyEmail(Email& destination) const noexcept
{
    destination = current.load(std::memory_order_acquire)->email;
}

void ProductAccountSource::signIn(const juce::String& email, const juce::String& token)
{
    auto snapshot = std::make_unique<Snapshot>();
    // The e-mail is converted here, so that copyEmail has nothing left to convert on the audio
    // thread.
    snapshot->email.assign(email.toStdString());
    snapshot->emailText = email;
    snapshot->token = token;
    publish(std::move(snapshot), signInNotification);
}

void ProductAccountSource::signOut()
{
    publish(std::make_unique<Snapshot>(), signOutNotification);
}

void ProductAccountSource::publish(std::unique_ptr<Snapshot> snapshot, int notification)
{
    std::vector<Pyrix::online::SharvoAccountListener*> notified;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The address is taken before the move below empties the pointer. Later growth of the
        // vector moves only the owning pointers, so the snapshot itself stays where readers found
        // it.
        current.store(snapshot.get(), std::memory_order_release);
        snapshots.push_back(std::move(snapshot));
        notified = listeners;
    }
    // Without the lock: a listener may register or refresh meanwhile.
    for (auto* listener : notified)
        listener->accountNotification(notification);
}
