#include "platform/sdl/SdlRunner.h"

#include "engine/core/Log.h"
#include "platform/sdl/GlRenderDevice.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlDebugOverlay.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlSoundDevice.h"
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace sdl {

namespace {

eng::Settings OpenSettings(const SdlRunOptions &options)
{
	std::filesystem::path folder = options.settingsFolder;
	if(folder.empty())
	{
		if(char *pref = SDL_GetPrefPath("Wishlink", "wishlink"))
		{
			folder = pref;
			SDL_free(pref);
		}
		else
		{
			eng::Log::Warning(std::string("SdlRunner: no per-user preference folder (") + SDL_GetError() + "); using " +
				eng::Settings::DefaultFolder().string());
			folder = eng::Settings::DefaultFolder();
		}
	}
	std::error_code ec;
	std::filesystem::create_directories(folder, ec);
	return eng::Settings::OpenFile(folder / "settings.json");
}

double Seconds()
{
	return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

SdlRunner::SdlRunner(SdlRunOptions value)
	: startupHeap(value.startupHeap), options(std::move(value)), settings(OpenSettings(options)),
	  content(options.content)
{
	world.SetSettings(&settings);
	world.SetContent(&content);
	world.GetRandom().Seed(options.seed);
	// Until it is joined the builder alone uses the world and the content library; the window and the device touch
	// neither.
	struct Builder {
		std::thread thread;
		~Builder()
		{
			if(thread.joinable())
				thread.join();
		}
	} builder;
	if(!options.prefetch.empty())
	{
		content.PrefetchScene(options.prefetch);
		if(options.sceneAhead)
			builder.thread = std::thread([this] {
				try
				{
					content.BuildScene(world, options.prefetch);
				}
				catch(...)
				{
					buildFailure = std::current_exception();
				}
			});
	}

	WindowOptions w;
	w.size = options.window;
	w.vsync = options.vsync;
	w.hidden = options.hidden;
	window = std::make_unique<SdlWindow>(w);
	if(!window->IsOpen())
	{
		error = window->Error();
		return;
	}
	device = std::make_unique<GlRenderDevice>(window->Dialect(), options.glWorker ? window->WorkerContext() : nullptr);
	if(options.windowBuffer)
		device->SetWindowBuffer(window->Buffer());
	if(builder.thread.joinable())
		builder.thread.join();
	world.SetRenderDevice(device.get());
	world.SetScreenSize(window->DrawableSize());
	if(options.sound)
	{
		sound = std::make_unique<SdlSoundDevice>();
		world.SetSoundDevice(sound.get());
	}
	platform = std::make_unique<SdlPlatform>(*window, world);
	overlay = std::make_unique<SdlDebugOverlay>(*window);
	// The GL driver is loaded: the heap's pages fault in beside the scene's loading, before the first frame. With the
	// scene built already, what is left before that frame is short, and the frame's threads that grow their heaps
	// wait for the fill's end: only the frame's own share is filled.
	startupHeap.Fill(content.HasBuiltScene() ? StartupHeap::FirstFrameBytes : SIZE_MAX);
	platform->SetEventFilter([this](const SDL_Event &event) { return overlay->HandleEvent(event); });
	lastPresent = Seconds();
}

SdlRunner::~SdlRunner()
{
	world.SetRenderDevice(nullptr);
	world.SetSoundDevice(nullptr);
}

bool SdlRunner::IsOpen() const
{
	return device != nullptr;
}

bool SdlRunner::OverlayShown() const
{
	return overlay && overlay->IsShown();
}

float SdlRunner::OverlayScale() const
{
	return overlay ? overlay->Scale() : 0.f;
}

bool SdlRunner::LoadScene(const std::string &path)
{
	if(buildFailure)
		std::rethrow_exception(std::exchange(buildFailure, nullptr));
	const bool loaded = content.LoadScene(world, path);
	content.EndPrefetch();
	if(!loaded)
		return false;
	// The first frame builds the programs it draws with; the rest are built a step a frame after it.
	if(device)
		device->WarmUpOverFrames();
	return true;
}

void SdlRunner::Quit()
{
	if(quit)
		return;
	quit = true;
	world.SendAppQuit();
}

bool SdlRunner::SaveScreenshot(const std::filesystem::path &file, std::string &why)
{
	if(!device)
	{
		why = "there is no window";
		return false;
	}
	glm::ivec2 size;
	device->ReadScreen(pixels, size);
	return WritePng(file, pixels, size, why);
}

bool SdlRunner::Frame(bool present)
{
	bool written = true;
	return Advance({}, written, present);
}

bool SdlRunner::Advance(const std::vector<Screenshot> &screenshots, bool &written, bool present)
{
	if(quit || !device)
		return false;
	platform->Pump();
	for(int n = platform->TakeOverlayToggles(); n > 0; --n)
		overlay->Toggle();
	if(platform->QuitRequested())
	{
		Quit();
		return false;
	}
	if(platform->InBackground())
	{
		platform->Wait(100);
		lastPresent = Seconds();
		return true;
	}
	world.SetScreenSize(window->DrawableSize());
	world.Step(options.frameTime);
	if(afterStep)
		afterStep();
	// Panels the game draws belong to its picture: drawn before any screenshot.
	if(present && overlay->Draw(world))
		device->WindowDrawnOver();
	for(const Screenshot &shot : screenshots)
		if(shot.frame == world.FrameCount())
		{
			std::string why;
			if(!SaveScreenshot(shot.file, why))
			{
				eng::Log::Error("SdlRunner: screenshot of frame " + std::to_string(shot.frame) + ": " + why);
				written = false;
			}
		}
	if(!present)
		return !quit;
	window->Present();
	if(options.paced)
		Pace();
	return !quit;
}

void SdlRunner::SetOverlayNotes(std::vector<std::string> lines)
{
	overlay->SetNotes(std::move(lines));
}

bool SdlRunner::Run(const eng::InputScript &script, uint64_t lastFrame, const std::vector<Screenshot> &screenshots)
{
	if(!device)
		return false;
	bool written = true;
	const auto &events = script.Events();
	size_t next = 0;
	while(!quit && (lastFrame == 0 || world.FrameCount() < lastFrame))
	{
		const uint64_t frame = world.FrameCount() + 1;
		if(!platform->InBackground())
			for(; next < events.size() && events[next].frame <= frame && !quit; ++next)
				Apply(events[next]);
		if(quit || !Advance(screenshots, written))
			break;
	}
	return written;
}

void SdlRunner::Apply(const eng::InputScript::Event &e)
{
	eng::Input &input = world.GetInput();
	switch(e.action)
	{
		case eng::InputScript::Action::Down: input.QueuePointerDown(e.point); break;
		case eng::InputScript::Action::Move: input.QueuePointerMove(e.point); break;
		case eng::InputScript::Action::Up: input.QueuePointerUp(e.point); break;
		case eng::InputScript::Action::Key:
			// F1 belongs to the window, as a real key press does: it shows or hides the overlay.
			if(e.key == "F1")
				overlay->Toggle();
			else
				input.QueueKey(e.key);
			break;
		case eng::InputScript::Action::KeyDown: input.QueueKeyDown(e.key); break;
		case eng::InputScript::Action::KeyUp: input.QueueKeyUp(e.key); break;
		case eng::InputScript::Action::ButtonDown: input.QueueButton(e.button, true); break;
		case eng::InputScript::Action::ButtonUp: input.QueueButton(e.button, false); break;
		case eng::InputScript::Action::Wheel: input.QueueWheel(e.wheel); break;
		case eng::InputScript::Action::Pause:
			if(paused != e.paused)
			{
				paused = e.paused;
				world.SendAppPause(e.paused);
			}
			break;
		case eng::InputScript::Action::Quit: Quit(); break;
	}
}

void SdlRunner::Pace()
{
	const double due = lastPresent + options.frameTime;
	double now = Seconds();
	if(now < due)
	{
		SDL_Delay(static_cast<Uint32>((due - now) * 1000.0));
		now = Seconds();
	}
	// A frame that ran late starts the clock again rather than rushing the next ones.
	lastPresent = now - due > options.frameTime ? now : std::max(due, now - options.frameTime);
}

} // namespace sdl
