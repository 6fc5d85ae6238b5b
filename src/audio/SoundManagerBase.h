// SoundManagerBase<T>: what the music player and the effect player share.
// Each player sits on a scene object beside the SoundSource it plays
// through; on creation (the player's own creation step calls this one
// first) it takes that source as `audiosource` and, if no player of its
// type T is known in the world yet, becomes the one reached through
// Instance(world). A second player of the same type leaves the first in
// place; once the first is destroyed the next one created takes over.
//
// The instance lives in the world (one per T), like every other piece of
// the sound module's shared state, so worlds never see each other's players.
// A player need not be marked to outlive a scene change: a run has one scene,
// which is never unloaded.
//
// The base is abstract: content names BGMManager or SFXManager.
#pragma once

#include "audio/AudioType.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/sound/SoundSource.h"

#include <string>

namespace wl {

template <class T>
class SoundManagerBase : public eng::Component {
public:
	using Super = eng::Component;
	static const eng::TypeInfo &StaticTypeInfo();
	const eng::TypeInfo &GetTypeInfo() const override { return StaticTypeInfo(); }
	static void Describe(eng::TypeBuilder<SoundManagerBase> &t);

	~SoundManagerBase() override = 0;

	// The first player of type T created in this world, per world.
	class Players : public eng::WorldSystem {
	public:
		explicit Players(eng::World &) {}
		eng::Ref<T> Instance;
	};

	AudioType type = AudioType::BGM;        // set by the derived player on creation
	eng::Ref<eng::SoundSource> audiosource; // the source on this object, taken on creation

	// The first live player of type T created in `world`, or null.
	static T *Instance(eng::World &world);

	// The source this player plays through: audiosource once created; before
	// that, the SoundSource on its object, which creation will take.
	eng::SoundSource *Source() const;

	// Reports a player without a SoundSource on its object.
	void CheckContent(eng::ContentCheck &check) const override;

protected:
	// The shared creation step; the players call it first from their own.
	void OnCreate() override;

private:
	bool baseCreated = false;
};

// --- definitions ---

template <class T>
const eng::TypeInfo &SoundManagerBase<T>::StaticTypeInfo()
{
	static const std::string name = std::string("SoundManagerBase<") + T::StaticTypeName + ">";
	static const eng::TypeInfo info = eng::MakeComponentType<SoundManagerBase>(name.c_str());
	return info;
}

template <class T>
void SoundManagerBase<T>::Describe(eng::TypeBuilder<SoundManagerBase> &t)
{
	t.Field("type", &SoundManagerBase::type);
	t.Field("audiosource", &SoundManagerBase::audiosource);
}

template <class T>
SoundManagerBase<T>::~SoundManagerBase() = default;

template <class T>
T *SoundManagerBase<T>::Instance(eng::World &world)
{
	const Players *players = world.FindSystem<Players>();
	return players ? players->Instance.Get() : nullptr;
}

template <class T>
eng::SoundSource *SoundManagerBase<T>::Source() const
{
	return baseCreated ? audiosource.Get() : Object().template GetComponent<eng::SoundSource>();
}

template <class T>
void SoundManagerBase<T>::CheckContent(eng::ContentCheck &check) const
{
	if(!Object().template GetComponent<eng::SoundSource>())
		check.Error("/audiosource", "a SoundSource on the player's own object");
}

template <class T>
void SoundManagerBase<T>::OnCreate()
{
	baseCreated = true;
	audiosource = Object().template GetComponent<eng::SoundSource>();
	if(!audiosource)
		eng::Log::Error(std::string(T::StaticTypeName) + ": no SoundSource on its object; it stays silent");
	Players &players = GetWorld().template System<Players>();
	if(!players.Instance)
		players.Instance = static_cast<T *>(this);
}

} // namespace wl
