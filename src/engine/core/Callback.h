// Callback: a function of no arguments, kept in place up to InlineBytes of
// captures (three Refs and a number, say), on the heap only when larger. A
// tween's completion is one: collecting a chain starts a flight per tile
// with a completion that names the board, the tile and its kind, and those
// take no memory. Move-only; an empty callback does nothing when called.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

class Callback {
public:
	static constexpr std::size_t InlineBytes = 48;

	Callback() = default;
	Callback(std::nullptr_t) {}
	template <class F,
		class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
			!std::is_same_v<std::decay_t<F>, std::nullptr_t> && std::is_invocable_v<std::decay_t<F> &>>>
	Callback(F &&f)
	{
		using Fn = std::decay_t<F>;
		if constexpr(std::is_pointer_v<Fn> || IsFunction<Fn>::value)
			if(!f) // a null function pointer or an empty std::function stays empty
				return;
		if constexpr(sizeof(Fn) <= InlineBytes && alignof(Fn) <= alignof(std::max_align_t) &&
			std::is_nothrow_move_constructible_v<Fn>)
		{
			new (storage) Fn(std::forward<F>(f));
			ops = &InlineOps<Fn>;
		}
		else
		{
			*reinterpret_cast<Fn **>(storage) = new Fn(std::forward<F>(f));
			ops = &HeapOps<Fn>;
		}
	}
	Callback(Callback &&other) noexcept { Take(other); }
	Callback &operator=(Callback &&other) noexcept
	{
		if(this != &other)
		{
			Reset();
			Take(other);
		}
		return *this;
	}
	Callback(const Callback &) = delete;
	Callback &operator=(const Callback &) = delete;
	~Callback() { Reset(); }

	explicit operator bool() const { return ops != nullptr; }
	// Whether the captures are kept in place (no heap memory).
	bool IsInline() const { return ops && ops->isInline; }
	void operator()()
	{
		if(ops)
			ops->call(storage);
	}

private:
	template <class T>
	struct IsFunction : std::false_type {};
	template <class R, class... A>
	struct IsFunction<std::function<R(A...)>> : std::true_type {};

	struct Ops {
		void (*call)(void *);
		void (*move)(void *to, void *from) noexcept; // move-constructs into `to` and destroys `from`
		void (*destroy)(void *) noexcept;
		bool isInline;
	};
	template <class Fn>
	static constexpr Ops InlineOps = {[](void *s) { (*static_cast<Fn *>(s))(); },
		[](void *to, void *from) noexcept {
			new (to) Fn(std::move(*static_cast<Fn *>(from)));
			static_cast<Fn *>(from)->~Fn();
		},
		[](void *s) noexcept { static_cast<Fn *>(s)->~Fn(); }, true};
	template <class Fn>
	static constexpr Ops HeapOps = {[](void *s) { (**static_cast<Fn **>(s))(); },
		[](void *to, void *from) noexcept { *static_cast<Fn **>(to) = *static_cast<Fn **>(from); },
		[](void *s) noexcept { delete *static_cast<Fn **>(s); }, false};

	void Take(Callback &other) noexcept
	{
		if(other.ops)
		{
			other.ops->move(storage, other.storage);
			ops = std::exchange(other.ops, nullptr);
		}
	}
	void Reset() noexcept
	{
		if(ops)
			std::exchange(ops, nullptr)->destroy(storage);
	}

	alignas(std::max_align_t) unsigned char storage[InlineBytes];
	const Ops *ops = nullptr;
};

} // namespace eng
