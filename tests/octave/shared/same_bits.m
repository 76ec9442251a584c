% same_bits(a, b): a and b have the same size, class and stored bytes (so
% NaN equals NaN and -0 differs from 0).
function same = same_bits(a, b)
  same = isequal(size(a), size(b)) && isequal(class(a), class(b)) ...
         && isequal(typecast(a(:), "uint8"), typecast(b(:), "uint8"));
end
