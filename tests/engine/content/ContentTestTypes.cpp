/*
 * Supplies the content tests with components, a sound loader, generated PNG files and a temporary
 * content folder. RegisterContentTestTypes has to run before a library loads content that uses
 * these types. The Describe methods bind members to the names that test JSON uses, and TestJournal
 * writes its lifecycle calls to one list shared by the whole process. MakePng builds an image in
 * memory, which TempContent can write below its root for a library to read.
 */
#include "engine/content/ContentTestTypes.h"

#include <fstream>
#include <random>
#include <sstream>

namespace contenttest {

namespace fs = std::filesystem;

void TestRecord::Describe(eng::TypeBuilder<TestRecord> &t)
{
	t.Field("param", &TestRecord::param);
	t.Field("prop", &TestRecord::prop);
	t.Field("sound", &TestRecord::sound);
}

void TestLabel::Describe(eng::TypeBuilder<TestLabel> &t)
{
	t.Field("text", &TestLabel::text);
	// Makes the method reachable by name, as a field is.
	t.Operation("SetText", &TestLabel::SetText);
}
ENG_DEFINE_COMPONENT(TestLabel)

void TestFancyLabel::Describe(eng::TypeBuilder<TestFancyLabel> &t)
{
	t.Field("glow", &TestFancyLabel::glow);
}
ENG_DEFINE_COMPONENT(TestFancyLabel)

void TestHud::Describe(eng::TypeBuilder<TestHud> &t)
{
	t.Field("count", &TestHud::count);
	t.Field("speed", &TestHud::speed);
	t.Field("title", &TestHud::title);
	t.Field("flag", &TestHud::flag);
	t.Field("kind", &TestHud::kind);
	t.Field("tint", &TestHud::tint);
	t.Field("target", &TestHud::target);
	t.Field("label", &TestHud::label);
	t.Field("labels", &TestHud::labels);
	t.Field("icon", &TestHud::icon);
	t.Field("records", &TestHud::records);
	t.Field("onClick", &TestHud::onClick);
	t.Field("prefab", &TestHud::prefab);
	t.Field("other", &TestHud::other);
}
ENG_DEFINE_COMPONENT(TestHud)

void TestHud::CheckContent(eng::ContentCheck &check) const
{
	// Has to come before the range check: -99 is below 0 as well and would otherwise be reported
	// instead of thrown.
	if(count == -99)
		throw eng::MissingReference("reference is null");
	if(count < 0)
		check.Error("/count", "a count from 0 up, found " + std::to_string(count));
}

void TestJournal::Describe(eng::TypeBuilder<TestJournal> &t)
{
	t.Field("tag", &TestJournal::tag);
	t.Field("partner", &TestJournal::partner);
}
ENG_DEFINE_COMPONENT(TestJournal)

std::vector<std::string> &Journal()
{
	// Lives as long as the process, and nothing here empties it, so entries carry over from one
	// test to the next.
	static std::vector<std::string> journal;
	return journal;
}

void TestJournal::OnLoaded()
{
	// Records the partner's text to show whether the reference was already set at this point: tag
	// "a" gives "loaded:a:none" without a partner.
	Journal().push_back("loaded:" + tag + ":" + (partner ? partner->text : "none"));
}

void TestJournal::OnCreate()
{
	Journal().push_back("create:" + tag);
}

void RegisterContentTestTypes()
{
	eng::TypeRegistry::Register(TestLabel::StaticTypeInfo());
	eng::TypeRegistry::Register(TestFancyLabel::StaticTypeInfo());
	eng::TypeRegistry::Register(TestHud::StaticTypeInfo());
	eng::TypeRegistry::Register(TestJournal::StaticTypeInfo());
	eng::RegisterContentTypes();
	eng::ContentLibrary::RegisterLoader(TestSound::AssetKind,
		[](const std::string &, const fs::path &file, eng::ContentLibrary &,
			eng::LoadContext &ctx) -> std::shared_ptr<eng::Asset> {
			std::ifstream in(file);
			std::stringstream text;
			text << in.rdbuf();
			// Matches at the start only, so "broken glass" fails and "not broken" loads.
			if(text.str().rfind("broken", 0) == 0)
			{
				// The empty pointer stands for the file as a whole; the message then reads
				// "sounds/bad.snd: expected a test sound that is not broken".
				ctx.Error("", "a test sound that is not broken");
				return nullptr;
			}
			auto sound = std::make_shared<TestSound>();
			sound->text = text.str();
			return sound;
		});
	// Ties the ending to the kind, so a folder check can load a .snd file that no scene names.
	eng::ContentLibrary::RegisterSuffix(".snd", TestSound::AssetKind);
}

namespace {
// The CRC-32 that PNG uses, one bit at a time. 0 - (crc & 1) is all ones when the low bit is set
// and 0 otherwise, so the polynomial is applied without a branch. The bytes are read as unsigned,
// since a sign-extended one would disturb the upper bits.
uint32_t Crc32(const std::string &data)
{
	uint32_t crc = 0xffffffffu;
	for(unsigned char c : data)
	{
		crc ^= c;
		for(int k = 0; k < 8; ++k)
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
	}
	return crc ^ 0xffffffffu;
}

std::string BigEndian(uint32_t v)
{
	return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Chunk(const std::string &type, const std::string &data)
{
	// The length counts the data alone, while the checksum covers type and data. An empty IEND
	// chunk thus takes 12 bytes.
	return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}
} // namespace

std::string MakePng(int width, int height, const std::vector<uint32_t> &rgbaTopFirst)
{
	std::string raw;
	for(int y = 0; y < height; ++y)
	{
		raw += '\0'; // filter: none
		for(int x = 0; x < width; ++x)
		{
			const size_t i = static_cast<size_t>(y * width + x);
			// Pixels missing from the list become opaque black, so MakePng(4, 4) needs no list.
			const uint32_t p = i < rgbaTopFirst.size() ? rgbaTopFirst[i] : 0x000000ffu;
			raw += BigEndian(p);
		}
	}
	std::string z = "\x78\x01";
	// Stored deflate blocks hold at most 65535 bytes, as their length has 16 bits. The test for 0
	// writes one block even when there are no rows.
	for(size_t at = 0; at < raw.size() || at == 0; at += 65535)
	{
		const size_t n = std::min<size_t>(65535, raw.size() - at);
		const bool last = at + n >= raw.size();
		z += static_cast<char>(last ? 1 : 0);
		z += static_cast<char>(n & 0xff);
		z += static_cast<char>(n >> 8);
		// The length is repeated with its bits inverted. A 1 x 1 image has 5 raw bytes, so its
		// block starts 01 05 00 fa ff.
		z += static_cast<char>(~n & 0xff);
		z += static_cast<char>((~n >> 8) & 0xff);
		z += raw.substr(at, n);
		if(raw.empty())
			break;
	}
	// Adler-32 over the uncompressed bytes, which closes a zlib stream. b adds the a that was just
	// updated, so the two steps cannot be swapped.
	uint32_t a = 1, b = 0;
	for(unsigned char c : raw)
	{
		a = (a + c) % 65521;
		b = (b + a) % 65521;
	}
	z += BigEndian((b << 16) | a);
	std::string ihdr = BigEndian(static_cast<uint32_t>(width)) + BigEndian(static_cast<uint32_t>(height));
	// The length is given because the string holds NULs. The bytes set 8 bits per channel and RGBA
	// colour.
	ihdr += std::string("\x08\x06\x00\x00\x00", 5);
	return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", z) + Chunk("IEND", "");
}

TempContent::TempContent()
{
	std::random_device device;
	base = fs::temp_directory_path() / ("wishlink-content-" + std::to_string(device()) + std::to_string(device()));
	// One level below the base, so tests can put files outside the content folder that are still
	// removed with it.
	root = base / "content";
	fs::create_directories(root);
}

TempContent::~TempContent()
{
	// With an error code remove_all does not throw on a file system error, which in a destructor
	// would end the process.
	std::error_code ec;
	fs::remove_all(base, ec);
}

void TempContent::Write(const std::string &path, const std::string &text) const
{
	const fs::path file = root / path;
	fs::create_directories(file.parent_path());
	// Replaces an existing file, and binary mode keeps PNG bytes unchanged. The stream closes on
	// return, so a library created afterwards sees the full text.
	std::ofstream out(file, std::ios::binary);
	out << text;
}

std::vector<std::string> ErrorTexts(const eng::ContentLibrary &library)
{
	std::vector<std::string> out;
	for(const eng::ContentError &e : library.Errors())
		out.push_back(e.Text());
	return out;
}

} // namespace contenttest
