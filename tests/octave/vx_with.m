function o = vx_with(o, varargin)
  % The object with the given fields replaced, from name, value pairs.
  for k = 1:2:numel(varargin)
    o.(varargin{k}) = varargin{k + 1};
  end
end
