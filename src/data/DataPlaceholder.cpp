// Replaced by the database layer.
namespace Morva::Common {}
