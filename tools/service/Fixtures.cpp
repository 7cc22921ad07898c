/*
 * Loads the service's fixed data from a folder of JSON and HTML files and checks it as a whole, so
 * that a broken reference stops the load instead of surfacing in a reply. Fixtures::load() runs
 * the helpers in order of dependence: artists, then the videos that name them, then the channels,
 * recommendations, details and comments that name videos. Each helper throws on the first problem,
 * and load() turns the exception into its error text and returns nothing. The lookups at the end
 * return pointers into the loaded data, valid only as long as the Fixtures object lives.
 */
#include "tools/service/Fixtures.h"

#include "tools/service/PictureMaker.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace velora::service
{

namespace
{

// Carries the file name and the reason up to Fixtures::load(), so the helpers need no error result
// of their own.
struct FixtureError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FixtureError(path.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void replaceRoot(std::string& text, const std::string& root)
{
    static const std::string marker = "{root}";
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + root.size()))
    {
        text.replace(at, marker.size(), root);
    }
}

// Walks arrays and objects to any depth and changes the strings in place. Iterating an object
// gives its values, so a marker in a key stays as it is.
void replaceRootEverywhere(Json& value, const std::string& root)
{
    if (value.is_string())
    {
        replaceRoot(value.get_ref<std::string&>(), root);
    }
    else if (value.is_structured())
    {
        for (Json& child : value)
            replaceRootEverywhere(child, root);
    }
}

Json readJson(const std::filesystem::path& dir, const char* name, const std::string& root)
{
    const std::filesystem::path path = dir / name;
    // Parsing without exceptions lets the error name the file. The marker is replaced after
    // parsing, so the root needs no JSON escaping.
    Json value = Json::parse(readFile(path), nullptr, false);
    if (value.is_discarded())
        throw FixtureError(path.string() + ": not valid JSON");
    replaceRootEverywhere(value, root);
    return value;
}

// Reads a field of the expected kind, or stops the load naming the file.
const Json& field(const Json& object, const char* key, Json::value_t kind, const char* file)
{
    // The kind has to match exactly: as number_unsigned, 5 passes while -5 and 5.0 are refused.
    // The reference returned points into object, which therefore has to outlive it.
    if (!object.is_object() || !object.contains(key) || object.at(key).type() != kind)
    {
        throw FixtureError(std::string(file) + ": \"" + key + "\" missing or of the wrong kind");
    }
    return object.at(key);
}

std::string text(const Json& object, const char* key, const char* file)
{
    return field(object, key, Json::value_t::string, file).get<std::string>();
}

void loadVideos(Fixtures& f, const Json& list)
{
    if (!list.is_array())
        throw FixtureError("videos.json: not an array");
    for (const Json& v : list)
    {
        const std::string code = text(v, "videocode", "videos.json");
        // Called only for the check; the video is stored whole below.
        text(v, "videoname", "videos.json");
        text(v, "infotype", "videos.json");
        const std::string artist = text(v, "artistid", "videos.json");
        if (!f.artist(artist))
            throw FixtureError("videos.json: " + code + " names the unknown star " + artist);
        // emplace() keeps the first entry and reports a second one with the same code, which stops
        // the load. The code is added to videoOrder only after that, so both hold the same videos,
        // and videoOrder keeps the order of the file.
        if (!f.videos.emplace(code, v).second)
            throw FixtureError("videos.json: " + code + " twice");
        f.videoOrder.push_back(code);
    }
}

void loadArtists(Fixtures& f, const Json& list)
{
    if (!list.is_array())
        throw FixtureError("artists.json: not an array");
    for (const Json& a : list)
    {
        const std::string id = text(a, "artistid", "artists.json");
        text(a, "artistname", "artists.json");
        if (!f.artists.emplace(id, a).second)
            throw FixtureError("artists.json: " + id + " twice");
        f.artistOrder.push_back(id);
    }
}

void requireVideos(const Fixtures& f, const Json& codes, const std::string& where)
{
    if (!codes.is_array())
        throw FixtureError(where + ": the list of videos is not an array");
    for (const Json& c : codes)
    {
        if (!c.is_string() || !f.video(c.get<std::string>()))
            throw FixtureError(where + ": unknown video " + c.dump());
    }
}

void loadChannels(Fixtures& f, const Json& list)
{
    if (!list.is_array())
        throw FixtureError("channels.json: not an array");
    std::set<std::int64_t> seen;
    for (const Json& c : list)
    {
        const std::int64_t id =
            field(c, "channelid", Json::value_t::number_unsigned, "channels.json").get<std::int64_t>();
        text(c, "channelname", "channels.json");
        if (!seen.insert(id).second)
            throw FixtureError("channels.json: channel " + std::to_string(id) + " twice");
        // A channel lists either stars or videos, and "artists" wins when both are there. With
        // neither, the null value passed to requireVideos() is no array and stops the load.
        if (c.contains("artists"))
        {
            for (const Json& a : c.at("artists"))
            {
                if (!a.is_string() || !f.artist(a.get<std::string>()))
                {
                    throw FixtureError("channels.json: unknown star " + a.dump());
                }
            }
        }
        else
        {
            requireVideos(f, c.contains("videos") ? c.at("videos") : Json(), "channels.json");
        }
    }
    f.channels = list;
}

void loadDetails(Fixtures& f, const Json& contents, const Json& albums)
{
    if (!albums.is_object())
        throw FixtureError("albums.json: not an object");
    // The picture sets go in before the contents, which refer to them through "atlas".
    for (const auto& [id, album] : albums.items())
    {
        text(album, "infotitle", "albums.json");
        field(album, "imglist", Json::value_t::array, "albums.json");
        f.albums.emplace(id, album);
    }
    if (!contents.is_object())
        throw FixtureError("contents.json: not an object");
    for (const auto& [id, content] : contents.items())
    {
        if (!f.video(id))
            throw FixtureError("contents.json: unknown video " + id);
        const std::string atlas = text(content, "atlas", "contents.json");
        const std::string vr = text(content, "vrcode", "contents.json");
        // An empty "atlas" or "vrcode" means that the video has none; any other value has to name
        // a loaded picture set or video.
        if (!atlas.empty() && !f.albums.count(atlas))
            throw FixtureError("contents.json: unknown picture set " + atlas);
        if (!vr.empty() && !f.video(vr))
            throw FixtureError("contents.json: unknown VR video " + vr);
        f.contents.emplace(id, content);
    }
}

void loadComments(Fixtures& f, const Json& comments)
{
    if (!comments.is_object())
        throw FixtureError("comments.json: not an object");
    for (const auto& [code, list] : comments.items())
    {
        if (!f.video(code))
            throw FixtureError("comments.json: unknown video " + code);
        if (!list.is_array())
            throw FixtureError("comments.json: " + code + " is not an array");
        f.comments.emplace(code, list);
    }
}

void loadArPack(Fixtures& f, const Json& pack)
{
    f.arFolder = text(pack, "folder", "arpack.json");
    // The folder, picture and video names become entry names in the zip, and a video name also a
    // file name on disk, so each has to pass isPictureName().
    if (!isPictureName(f.arFolder))
        throw FixtureError("arpack.json: unusable folder name");
    for (const Json& image : field(pack, "images", Json::value_t::array, "arpack.json"))
    {
        if (!image.is_string() || !isPictureName(image.get<std::string>()))
        {
            throw FixtureError("arpack.json: unusable picture name " + image.dump());
        }
        f.arImages.push_back(image.get<std::string>());
    }
    if (f.arImages.empty())
        throw FixtureError("arpack.json: no pictures");
    // The videos may be left out, but a "videos" key that is present has to hold an array of
    // usable names; at least one picture is required.
    if (pack.contains("videos"))
        for (const Json& video : field(pack, "videos", Json::value_t::array, "arpack.json"))
        {
            if (!video.is_string() || !isPictureName(video.get<std::string>()))
                throw FixtureError("arpack.json: unusable video name " + video.dump());
            f.arVideos.push_back(video.get<std::string>());
        }
}

} // namespace

std::optional<Fixtures> Fixtures::load(const std::filesystem::path& dir, const std::string& root, std::string& error)
{
    Fixtures f;
    try
    {
        loadArtists(f, readJson(dir, "artists.json", root));
        loadVideos(f, readJson(dir, "videos.json", root));
        loadChannels(f, readJson(dir, "channels.json", root));

        const Json recommend = readJson(dir, "recommend.json", root);
        f.recommendPageSize = field(recommend, "pagesize", Json::value_t::number_unsigned, "recommend.json").get<int>();
        // Zero passes the number_unsigned check above and is caught here.
        if (f.recommendPageSize <= 0)
            throw FixtureError("recommend.json: \"pagesize\" must be positive");
        requireVideos(f, recommend.at("videos"), "recommend.json");
        for (const Json& c : recommend.at("videos"))
            f.recommended.push_back(c.get<std::string>());

        loadDetails(f, readJson(dir, "contents.json", root), readJson(dir, "albums.json", root));
        loadComments(f, readJson(dir, "comments.json", root));

        // Kept in a variable because the loop below runs over a reference into it; a temporary
        // could be gone before the first pass.
        const Json accounts = readJson(dir, "accounts.json", root);
        f.defaultPhoto = text(accounts, "defaultphoto", "accounts.json");
        for (const Json& m : field(accounts, "welcome", Json::value_t::array, "accounts.json"))
        {
            if (!m.is_string())
                throw FixtureError("accounts.json: a welcome message is not a text");
            f.welcomeMessages.push_back(m.get<std::string>());
        }

        // Here the temporary is enough: it lives to the end of the statement, and the list is
        // copied out of it by then.
        f.helpList = field(readJson(dir, "help.json", root), "Aqlist", Json::value_t::array, "help.json");
        f.adverts = field(readJson(dir, "adverts.json", root), "advs", Json::value_t::array, "adverts.json");
        loadArPack(f, readJson(dir, "arpack.json", root));

        f.sharePage = readFile(dir / "share" / "index.html");
        // The pages are HTML, not JSON, so the root is put into their raw text.
        replaceRoot(f.sharePage, root);
        for (const char* name : {"item", "second", "third"})
        {
            std::string page = readFile(dir / "pages" / (std::string(name) + ".html"));
            replaceRoot(page, root);
            f.webPages.emplace(name, std::move(page));
        }
    }
    catch (const std::exception& e)
    {
        // FixtureError names the file; a JSON type error means a value of the wrong kind.
        error = std::string("fixtures in ") + dir.string() + ": " + e.what();
        // The partly filled object is dropped, so a caller gets complete fixtures or none.
        return std::nullopt;
    }
    return f;
}

const Json* Fixtures::video(std::string_view code) const
{
    const auto it = videos.find(code);
    return it == videos.end() ? nullptr : &it->second;
}

const Json* Fixtures::artist(std::string_view id) const
{
    const auto it = artists.find(id);
    return it == artists.end() ? nullptr : &it->second;
}

const Json* Fixtures::channel(std::int64_t id) const
{
    for (const Json& c : channels)
    {
        // Reads "channelid" without a check because loadChannels() has made sure that it is there,
        // is a number and occurs once.
        if (c.at("channelid").get<std::int64_t>() == id)
            return &c;
    }
    return nullptr;
}

} // namespace velora::service
