#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Pyrix::online
{
// Small files that only the user may read: the token cache, its secret and
// the report database key. They live in the per-user service folder (0700),
// are written whole through a sibling temporary file (created 0600) and a
// rename, and are read only when they are regular files owned by the user.
class PrivateFile
{
public:
    enum class ReadStatus
    {
        ok,
        missing, // nothing at the path
        foreign, // not a regular file, or not owned by this user
        failed   // could not be read (error holds the system's text), or too large
    };

    struct ReadResult
    {
        ReadStatus status = ReadStatus::failed;
        std::string bytes;
        std::string error;
    };

    // The whole file, at most maxBytes of it (a larger file fails).
    static ReadResult read(const std::string& path, std::size_t maxBytes);

    // Writes bytes as the file's whole content with mode 0600. With
    // replaceExisting false an existing file is left alone and the call
    // fails with error "exists" (two processes creating the same file: one
    // wins, the other reads the winner's). Empty error text on success.
    static bool write(const std::string& path, const std::string& bytes, bool replaceExisting, std::string& error);

    // Removes the file; true when nothing is left at the path.
    static bool remove(const std::string& path);

    // Creates the folder and its missing parents with mode 0700.
    static bool makePrivateFolder(const std::string& folder, std::string& error);
    // The folder part of a path ("" for a bare name).
    static std::string parentOf(const std::string& path);
};

// A random secret of 32 bytes kept as 64 lowercase hexadecimal characters in
// a private file: the report database's pass phrase and the token cache's key.
class SecretKeyFile
{
public:
    // The secret stored at path. When the file is missing (or holds no valid
    // secret) and create is true, a new random secret is stored first; an
    // unreadable or foreign file gives no value and error says why.
    static std::optional<std::string> readOrCreate(const std::string& path, bool create, std::string& error);
    // 32 bytes from the system's random source, as 64 hex characters.
    static std::string makeRandomSecret();
    static bool isValidSecret(const std::string& text);
    // The secret's first 16 bytes, decoded from its hex text.
    static std::string first16Bytes(const std::string& secret);
};
}
