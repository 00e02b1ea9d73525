#pragma once

#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>

#include <cstddef>
#include <istream>
#include <string>

namespace velora {

// The serialization library's text input archive, reading the same format,
// except that no string length and no element count may exceed `bound`.
// Such a length comes straight from the text and the library would allocate
// for it before reading a single element; a text of n bytes cannot hold more
// than n characters or elements, so its size is the bound to give. A length
// beyond it throws boost::archive::archive_exception.
class BoundedTextIArchive : public boost::archive::text_iarchive_impl<BoundedTextIArchive> {
public:
    BoundedTextIArchive(std::istream& in, std::size_t bound);

    using boost::archive::text_iarchive_impl<BoundedTextIArchive>::load;
    void load(std::string& text);

    template <class T>
    void load_override(T& value)
    {
        boost::archive::text_iarchive_impl<BoundedTextIArchive>::load_override(value);
    }
    void load_override(boost::serialization::collection_size_type& count);

private:
    void check(std::size_t length) const;

    std::size_t bound_;
};

}  // namespace velora
