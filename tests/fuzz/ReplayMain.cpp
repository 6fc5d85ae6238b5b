// A driver for the fuzz targets without libFuzzer, for the test run: it
// feeds a target every input of its committed corpus, then a fixed number of
// inputs made from them by seeded mutations (bytes flipped, inserted,
// removed, dictionary words spliced in), so the same run is repeated
// exactly. Built with the program's own compiler and sanitizers, it needs no
// second build of the engine; tools/fuzz runs the real coverage-guided
// search with the libFuzzer build.
//   fuzz_replay_<target> --runs N [--seed S] [--dict FILE] CORPUS_DIR...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

std::string ReadFile(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Words of a libFuzzer dictionary: lines of the form name="text" (\" and \\ escaped).
std::vector<std::string> ReadDictionary(const std::string &path)
{
	std::vector<std::string> words;
	std::ifstream in(path);
	for(std::string line; std::getline(in, line);)
	{
		const size_t open = line.find('"'), close = line.rfind('"');
		if(line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
			continue;
		std::string word;
		for(size_t i = open + 1; i < close; ++i)
			word += (line[i] == '\\' && i + 1 < close) ? line[++i] : line[i];
		words.push_back(word);
	}
	return words;
}

std::string Mutate(std::string input, const std::vector<std::string> &words, std::mt19937 &random)
{
	const int edits = 1 + static_cast<int>(random() % 4);
	for(int e = 0; e < edits; ++e)
	{
		const size_t at = input.empty() ? 0 : random() % input.size();
		switch(random() % 5)
		{
			case 0:
				if(!input.empty())
					input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
				break;
			case 1: input.insert(at, 1, static_cast<char>(random() % 256)); break;
			case 2:
				if(!input.empty())
					input.erase(at, 1 + random() % std::min<size_t>(8, input.size() - at));
				break;
			case 3:
				if(!words.empty())
					input.insert(at, words[random() % words.size()]);
				break;
			default:
				if(!input.empty())
					input.insert(at, input.substr(random() % input.size(), 1 + random() % 16));
				break;
		}
	}
	return input;
}

} // namespace

int main(int argc, char **argv)
{
	long runs = 0;
	unsigned seed = 1;
	std::string dictionary;
	std::vector<std::string> corpus;
	for(int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		if(arg == "--runs" && i + 1 < argc)
			runs = std::strtol(argv[++i], nullptr, 10);
		else if(arg == "--seed" && i + 1 < argc)
			seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
		else if(arg == "--dict" && i + 1 < argc)
			dictionary = argv[++i];
		else
			corpus.push_back(arg);
	}
	if(LLVMFuzzerInitialize)
		LLVMFuzzerInitialize(&argc, &argv);

	std::vector<std::string> inputs;
	for(const std::string &folder : corpus)
		for(const auto &entry : std::filesystem::directory_iterator(folder))
			if(entry.is_regular_file())
				inputs.push_back(ReadFile(entry.path()));
	if(inputs.empty())
	{
		std::fprintf(stderr, "fuzz replay: no corpus inputs\n");
		return 2;
	}
	std::sort(inputs.begin(), inputs.end());
	const std::vector<std::string> words = dictionary.empty() ? std::vector<std::string>{} : ReadDictionary(dictionary);

	for(const std::string &input : inputs)
		LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
	std::mt19937 random(seed);
	for(long run = 0; run < runs; ++run)
	{
		const std::string input = Mutate(inputs[random() % inputs.size()], words, random);
		LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
	}
	std::printf("fuzz replay: %zu corpus inputs and %ld mutated ones, no finding\n", inputs.size(), runs);
	return 0;
}
