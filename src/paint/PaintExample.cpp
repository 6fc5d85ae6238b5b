/*
 * Flies a camera and turns pointer input into splats, with an on-screen panel that edits the same
 * settings. OnFrame moves the camera first, then settles the channel, then casts through the main
 * camera, so a splat uses this frame's channel. The brush is the shared state: keys, panel buttons
 * and the random draw all write its channel, and the last writer before the cast wins. Painting
 * here just queues splats on the PaintTargets that were hit, while clearing acts on their textures
 * at once.
 */
#include "paint/PaintExample.h"

#include "engine/anim/AnimationClip.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/StateDump.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "paint/PaintTarget.h"
#include "paint/SplatAtlas.h"

#include <algorithm>
#include <string>

namespace wl {

void PaintExample::Describe(eng::TypeBuilder<PaintExample> &t)
{
	t.Field("brush", &PaintExample::brush);
	t.Field("RandomChannel", &PaintExample::RandomChannel);
	t.Field("SingleShotClick", &PaintExample::SingleShotClick);
	t.Field("ClearOnClick", &PaintExample::ClearOnClick);
	t.Field("IndexBrush", &PaintExample::IndexBrush);
	t.Field("cameraSensitivity", &PaintExample::cameraSensitivity);
	t.Field("translateSpeed", &PaintExample::translateSpeed);
	t.Field("climbSpeed", &PaintExample::climbSpeed);
	t.Field("normalMoveSpeed", &PaintExample::normalMoveSpeed);
	t.Field("slowMoveFactor", &PaintExample::slowMoveFactor);
	t.Field("fastMoveFactor", &PaintExample::fastMoveFactor);
	t.Field("Help", &PaintExample::Help);
	t.Field("ShowMenu", &PaintExample::ShowMenu);
}
ENG_DEFINE_COMPONENT(PaintExample)

void PaintExample::OnFirstFrame()
{
	// One pixel is enough: OnGui rewrites it with the colour under the pointer and stretches it to
	// the swatch.
	colorTex = std::make_shared<eng::Texture>(1, 1);
	const glm::vec3 euler = eng::StateDump::EulerDegrees(Object().Rotation());
	rotationX = euler.y;
	// The pitch is stored negated and CameraControl negates it back, so a camera starting at pitch
	// 20 holds -20 here and the first turn goes on from 20.
	rotationY = -euler.x;
	if(!brush.splatTexture)
	{
		if(eng::ContentLibrary *content = GetWorld().GetContent())
			brush.splatTexture = content->Load<eng::Texture>("textures/splats.png");
		// The grid counts belong to the default atlas, so a brush that brings its own texture
		// keeps its own counts.
		brush.splatsX = SplatAtlasCells;
		brush.splatsY = SplatAtlasCells;
	}
}

void PaintExample::OnFrame()
{
	eng::World &world = GetWorld();
	eng::Input &input = world.GetInput();
	CameraControl();

	const char *channelKeys[] = {"1", "2", "3", "4", "5"};
	for(int i = 0; i < 5; ++i)
		if(input.KeyPressed(channelKeys[i]))
			brush.splatChannel = i;
	// This runs after the keys and so overrides them. It draws once per frame, so the splats of
	// one cast share a channel.
	if(RandomChannel)
		brush.splatChannel = world.GetRandom().Range(0, 4);

	const bool held = input.PointerHeld();
	// HoldingButtonDown still has last frame's state here. With SingleShotClick a press passes on
	// its first frame and is then blocked until the button is released.
	if(held && !(SingleShotClick && HoldingButtonDown))
	{
		// Clearing leaves queued splats alone and comes before the new one is queued, so the new
		// splat survives it.
		if(ClearOnClick)
			PaintTarget::ClearAllPaint(world);
		PaintTarget::PaintCursor(world, brush);
		if(IndexBrush)
			brush.splatIndex += 1;
	}
	HoldingButtonDown = held;
}

void PaintExample::CameraControl()
{
	eng::World &world = GetWorld();
	eng::Input &input = world.GetInput();
	eng::SceneObject &o = Object();
	const float dt = world.DeltaTime();
	const glm::vec2 mouse = input.PointerDelta() * MouseAxisPerPixel;

	// A wheel step is a distance, not a speed, so it is not scaled by the frame time.
	if(const float s = input.Wheel(); s != 0.f)
		o.SetPosition(o.Position() + o.Forward() * 5.f * s);
	if(input.ButtonHeld(2))
		o.SetLocalPosition(o.LocalPosition() +
			o.LocalRotation() * glm::vec3(-mouse.x * translateSpeed * dt, -mouse.y * translateSpeed * dt, 0.f));
	if(!input.ButtonHeld(1))
		return;
	// With the default sensitivity, 10 pixels in a frame of 1/60 second make an axis value of 1
	// and turn the camera by 6 degrees.
	rotationX += mouse.x * cameraSensitivity * dt;
	// The limit stops the view at straight up and straight down, so it cannot tip over backwards.
	rotationY = std::clamp(rotationY + mouse.y * cameraSensitivity * dt, -90.f, 90.f);
	o.SetLocalRotation(eng::AnimationClip::EulerDegrees(glm::vec3(-rotationY, rotationX, 0.f)));

	float v = normalMoveSpeed;
	const bool shift = input.KeyHeld("Left Shift") || input.KeyHeld("Right Shift");
	const bool ctrl = input.KeyHeld("Left Ctrl") || input.KeyHeld("Right Ctrl");
	// Ctrl wins when both are held: the default speed of 10 becomes 2.5, and 30 with Shift alone.
	if(ctrl)
		v *= slowMoveFactor;
	else if(shift)
		v *= fastMoveFactor;
	const float vertical = (input.KeyHeld("W") || input.KeyHeld("Up") ? 1.f : 0.f) -
		(input.KeyHeld("S") || input.KeyHeld("Down") ? 1.f : 0.f);
	const float horizontal = (input.KeyHeld("D") || input.KeyHeld("Right") ? 1.f : 0.f) -
		(input.KeyHeld("A") || input.KeyHeld("Left") ? 1.f : 0.f);
	glm::vec3 p = o.Position();
	p += o.Forward() * v * vertical * dt;
	p += o.Right() * v * horizontal * dt;
	if(input.KeyHeld("Q"))
		p += o.Up() * climbSpeed * dt;
	if(input.KeyHeld("E"))
		p -= o.Up() * climbSpeed * dt;
	o.SetPosition(p);
}

void PaintExample::OnGui(eng::ImmediateGui &gui)
{
	eng::World &world = GetWorld();
	// The toggle is drawn before the early return, so a hidden menu can be opened again.
	ShowMenu = gui.Toggle("", ShowMenu);
	if(!ShowMenu)
		return;
	gui.BeginBox();
	gui.BeginRow();
	const char *channels[] = {"Channel 0", "Channel 1", "Channel 2", "Channel 3"};
	for(int i = 0; i < 4; ++i)
		if(gui.Button(channels[i]))
			brush.splatChannel = i;
	if(gui.Button("Erase"))
	{
		// Channel 4 is the eraser. Random has to go off or the next frame would replace the 4, and
		// Clear on Click has to go off or one erasing click would wipe the whole scene.
		brush.splatChannel = 4;
		ClearOnClick = false;
		RandomChannel = false;
	}
	gui.EndRow();
	gui.BeginRow();
	RandomChannel = gui.Toggle("Random", RandomChannel);
	SingleShotClick = gui.Toggle("Single Click", SingleShotClick);
	ClearOnClick = gui.Toggle("Clear on Click", ClearOnClick);
	IndexBrush = gui.Toggle("Index Brush", IndexBrush);
	gui.EndRow();
	gui.BeginRow();
	gui.Label("Paint Size");
	// This is also the radius of the sphere that PaintRaycast sweeps, so a larger size reaches
	// more neighbouring objects.
	brush.splatScale = gui.Slider("Paint Size", brush.splatScale, 0.1f, 5.f);
	gui.EndRow();
	if(gui.Button("Clear ALL"))
		PaintTarget::ClearAllPaint(world);
	if(colorTex)
	{
		colorTex->SetPixel(0, 0, PaintTarget::CursorColor(world).Vec());
		colorTex->MarkChanged();
		gui.DrawTexture(glm::vec2(0.f), glm::vec2(32.f), *colorTex);
	}
	gui.BeginBox();
	gui.Label("CURSOR CHANNEL: " + std::to_string(PaintTarget::CursorChannel(world)));
	gui.EndBox();
	Help = gui.Toggle("Show Help", Help);
	if(Help)
	{
		gui.Label("Movement: (Hold Right Mouse Button)");
		gui.Label("W/S/A/D - Move Forward/Back/Left/Right");
		gui.Label("* SHIFT = FASTER / CTRL = SLOWER");
		gui.Label("Q/E - Move Up/Down");
		gui.Label("Scroll Wheel - Zoom");
		gui.Label("Paint: Left Mouse Button");
	}
	gui.EndBox();
}

} // namespace wl
