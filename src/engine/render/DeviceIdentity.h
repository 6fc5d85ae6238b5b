// DeviceIdentity: how a render device tells one mesh (or texture) from
// another and knows when one changed. Kept as a member, it lets the owner's
// copy operations stay the compiler's, so a field added to the owner is never
// missed by a copy:
//   - a copy is another object to the device: a new id, version 1;
//   - assigning new contents keeps the id and bumps the version.
// Ids are unique per Tag (one counter for meshes, one for textures).
#pragma once

#include <atomic>
#include <cstdint>

namespace eng {

template <class Tag>
class DeviceIdentity {
public:
	DeviceIdentity() : id(Next()) {}
	DeviceIdentity(const DeviceIdentity &) : id(Next()) {}
	DeviceIdentity &operator=(const DeviceIdentity &)
	{
		++version;
		return *this;
	}

	uint64_t Id() const { return id; }
	uint64_t Version() const { return version; }
	void Bump() { ++version; }

private:
	static uint64_t Next()
	{
		static std::atomic<uint64_t> next{1};
		return next++;
	}

	uint64_t id;
	uint64_t version = 1;
};

} // namespace eng
