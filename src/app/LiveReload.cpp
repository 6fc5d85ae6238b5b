/*
 * Polls the content folder from the frame loop and rebuilds the scene in place. AfterFrame
 * compares a new Look() with the stored snapshot; a difference or F5 leads to CheckAndReload,
 * which validates the folder through a new library before it touches the world. That library then
 * becomes current, while first stays the caller's and is handed back on destruction.
 */
#include "app/LiveReload.h"

#include "app/LevelJump.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "level/GameManager.h"

namespace fs = std::filesystem;

// seen is declared after first, so Look() can already use the root here. Starting from a real
// snapshot keeps the first poll from taking unchanged files for new ones.
LiveReload::LiveReload(eng::World &world, eng::ContentLibrary &library, std::string scene)
	: world(world), first(library), scene(std::move(scene)), seen(Look())
{}

LiveReload::~LiveReload()
{
	// current is freed after this body, so the world must stop pointing at it first.
	world.SetContent(&first);
}

LiveReload::Snapshot LiveReload::Look() const
{
	Snapshot out;
	const fs::path &root = first.Root();
	std::error_code ec;
	for(auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
		it.increment(ec))
	{
		const std::string name = it->path().filename().string();
		if(!name.empty() && name[0] == '.')
		{
			if(it->is_directory(ec))
				it.disable_recursion_pending();
			continue;
		}
		if(!it->is_regular_file(ec))
			continue;
		std::error_code timeError, sizeError;
		const auto time = fs::last_write_time(it->path(), timeError);
		const auto size = fs::file_size(it->path(), sizeError);
		out[it->path().lexically_relative(root).generic_string()] = {time, sizeError ? 0 : size};
	}
	return out;
}

void LiveReload::AfterFrame()
{
	bool check = world.GetInput().KeyPressed("F5");
	if(world.FrameCount() % PollFrames == 0)
	{
		Snapshot now = Look();
		if(now != seen)
		{
			// Stored before the check, so a folder that fails is not checked again until something
			// else changes or F5 is pressed.
			seen = std::move(now);
			check = true;
		}
	}
	if(check)
		CheckAndReload();
}

bool LiveReload::CheckAndReload()
{
	auto library = std::make_unique<eng::ContentLibrary>(first.Root());
	if(!library->CheckAll())
	{
		errors.clear();
		for(const eng::ContentError &e : library->Errors())
			errors.push_back(e.Text());
		eng::Log::Error("Content reload: " + std::to_string(errors.size()) + " error(s); the game goes on as it was");
		for(const std::string &e : errors)
			eng::Log::Error(e);
		return false;
	}
	library->ClearErrors();

	const wl::GameManager *game = wl::GameManager::THIS(world).Get();
	// Read before the teardown below, because the manager is destroyed with the other objects.
	const int level = game ? game->_levelNum : 0;
	// Everything goes: the objects, the templates, what runs on them.
	while(!world.Roots().empty())
		world.Destroy(*world.Roots().back());
	while(!world.Templates().empty())
		world.Destroy(*world.Templates().back());
	world.FreeDestroyed();

	world.SetContent(library.get());
	if(!library->LoadScene(world, scene))
	{
		// The check passed, so only a file changed since then can land here.
		errors.clear();
		for(const eng::ContentError &e : library->Errors())
			errors.push_back(e.Text());
		eng::Log::Error("Content reload: the scene " + scene + " did not load");
		// The world already points at the new library, so it is kept even though the scene failed.
		current = std::move(library);
		return false;
	}
	current = std::move(library);
	errors.clear();
	++reloads;
	if(wl::GameManager *reloaded = wl::GameManager::THIS(world).Get(); reloaded && level != reloaded->_levelNum)
		JumpToLevel(*reloaded, level, 0);
	eng::Log::Info("Content reload: " + scene + " loaded again at level " + std::to_string(level));
	return true;
}
