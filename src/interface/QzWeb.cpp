// Definitions of the exported QzWeb_ entry points that belong to no request family of their own.
// Each catches every exception and answers false or 0; none is defined yet.
#include <Varnholt/QzWeb.h>
