/*
 * Instantiates the library's text archive templates for BoundedTextIArchive. Each string length
 * and collection count read from the text is checked against the bound before any storage is sized
 * for it.
 */
#include "image/BoundedTextIArchive.hpp"

#include <boost/archive/archive_exception.hpp>

// The library's archive templates, instantiated for this archive.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

namespace boost::archive {
template class detail::archive_serializer_map<velora::BoundedTextIArchive>;
template class basic_text_iarchive<velora::BoundedTextIArchive>;
template class text_iarchive_impl<velora::BoundedTextIArchive>;
}  // namespace boost::archive

namespace velora {

BoundedTextIArchive::BoundedTextIArchive(std::istream& in, std::size_t bound)
    : boost::archive::text_iarchive_impl<BoundedTextIArchive>(in, 0), bound_(bound)
{
    // Reads the archive header, so the first load starts at the first value.
    init();
}

void BoundedTextIArchive::check(std::size_t length) const
{
    // A length equal to the bound passes, because a text of n bytes can hold n characters.
    if (length > bound_) {
        throw boost::archive::archive_exception(boost::archive::archive_exception::array_size_too_short);
    }
}

void BoundedTextIArchive::load(std::string& text)
{
    std::size_t size = 0;
    *this->This() >> size;
    check(size);
    // Without skipping this one separator, the blank would become the first character and the
    // string's last character would stay unread.
    is.get();  // the blank between the length and the characters
    text.resize(size);
    if (size > 0) {
        is.read(text.data(), static_cast<std::streamsize>(size));
    }
}

void BoundedTextIArchive::load_override(boost::serialization::collection_size_type& count)
{
    boost::archive::text_iarchive_impl<BoundedTextIArchive>::load_override(count);
    // The count is checked after the base has parsed it, but before the collection's loader sizes
    // anything for it.
    check(count);
}

}  // namespace velora
