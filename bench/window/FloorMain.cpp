// The floor program: opens the game's window, clears and presents one frame,
// writes its CPU time and "presented" on standard output and quits. The window benchmark
// starts it to time a bare start-up to the first presented frame.
//
//   window_floor [WIDTH HEIGHT]
#include "Floor.h"

#include <cstdlib>

int main(int argc, char **argv)
{
	const int w = argc > 2 ? std::atoi(argv[1]) : 540, h = argc > 2 ? std::atoi(argv[2]) : 960;
	floorbench::FloorWindow floor;
	if(!floor.Open(w, h, false))
		return 1;
	floor.Frame();
	std::printf("cpu %.6f\npresented\n", floorbench::ProcessSeconds());
	std::fflush(stdout);
	floor.Close();
	return 0;
}
