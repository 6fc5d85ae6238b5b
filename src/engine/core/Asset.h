// Asset: shared content data named by a path inside the content folder
// (pictures, textures, meshes, materials, clips, sounds). Assets are shared
// by everything that uses them and live as long as something holds them.
// Each concrete kind declares `static constexpr const char *AssetKind`.
#pragma once

#include <string>

namespace eng {

class Asset {
public:
	virtual ~Asset() = default;
	// The content path it was loaded from ("pictures/apple.png"), or a made-up
	// name for assets created at run time ("runtime:New Quad").
	const std::string &Path() const { return path; }
	void SetPath(std::string value) { path = std::move(value); }
	virtual const char *Kind() const = 0;

private:
	std::string path;
};

} // namespace eng
