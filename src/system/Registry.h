// The current user's registry, as far as the saver reads it. On Linux it is
// emulated by one INI file (see RegistryFile), one section per key path.
#pragma once

#include <optional>
#include <string>

// The value `name` of key `keyPath` ("Software\Brontal\VorelPro"); an empty
// name reads the key's default value. Nothing when the key or value is missing.
[[nodiscard]] std::optional<std::string> ReadRegistryString(const std::string& keyPath,
                                                            const std::string& name);
// True when the key exists.
[[nodiscard]] bool RegistryKeyExists(const std::string& keyPath);
// The file that holds the emulated registry.
[[nodiscard]] std::string RegistryFile();
